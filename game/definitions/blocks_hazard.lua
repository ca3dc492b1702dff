-- Hazards: blocks that are weak on purpose.
hazard = {
    { definition = "crate_fragile", type = "box", width = 1, height = 1, material = "wood", strength = 1,
      damageFactors = "block" },
}
