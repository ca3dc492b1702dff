-- Birds: the projectiles the player throws.
birds = {
    { definition = "bird_red", type = "circle", radius = 0.5, material = "bird", damageFactors = "bird",
      bullet = true },
    { definition = "bird_heavy", type = "circle", radius = 0.7, material = "bird", damageFactors = "heavybird",
      bullet = true, useLegacyCollisionPath = true },
}
