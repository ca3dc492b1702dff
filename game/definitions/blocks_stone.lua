-- Stone: heavy and strong.
stone = {
    { definition = "stone_slab", type = "box", width = 4, height = 0.5, material = "stone", strength = 30,
      defence = 3, damageFactors = "block", score = 800 },
    { definition = "stone_pillar", type = "box", width = 0.6, height = 3, material = "stone", strength = 26,
      defence = 3, damageFactors = "block", score = 800 },
    { definition = "stone_block", type = "box", width = 1, height = 1, material = "stone", strength = 20,
      defence = 2, damageFactors = "block", score = 800 },
}
