-- Static blocks that still break.
staticfragile = {
    { definition = "ice_ledge", type = "box", width = 4, height = 0.5, material = "glass", static = true,
      strength = 5, damageFactors = "block", score = 300 },
}
