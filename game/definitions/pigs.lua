-- Pigs: the targets. A level is won when every pig is gone.
pigs = {
    { definition = "pig_small", type = "circle", radius = 0.6, material = "pig", strength = 6, score = 5000,
      damageFactors = "block", character = true },
    { definition = "pig_large", type = "circle", radius = 1.0, material = "pig", strength = 14, score = 5000,
      damageFactors = "block", character = true },
    { definition = "pig_helmet", type = "circle", radius = 0.7, material = "pig", strength = 16, defence = 1,
      score = 7000, damageFactors = "block", character = true },
}
