-- Score objects: small bonus items worth points when broken.
bonus = {
    { definition = "score_crate", type = "box", width = 0.8, height = 0.8, material = "wood", strength = 3,
      score = 2000, damageFactors = "block" },
}
