-- Birds: the projectiles the player throws. The plain one; the one that
-- splits into three small ones on a tap; the one that speeds up on a tap.
birds = {
    { definition = "bird_red", type = "circle", radius = 0.5, material = "bird", damageFactors = "bird",
      bullet = true },
    { definition = "bird_heavy", type = "circle", radius = 0.7, material = "bird", damageFactors = "heavybird",
      bullet = true, useLegacyCollisionPath = true },
    { definition = "bird_split", type = "circle", radius = 0.45, material = "bird", damageFactors = "bird",
      bullet = true },
    { definition = "bird_split_small", type = "circle", radius = 0.3, material = "bird", damageFactors = "smallbird",
      bullet = true },
    { definition = "bird_fast", type = "circle", radius = 0.5, material = "bird", damageFactors = "fastbird",
      bullet = true },
}
