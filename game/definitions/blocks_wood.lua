-- Wood: light, medium strength.
wood = {
    { definition = "wood_plank", type = "box", width = 4, height = 0.5, material = "wood", strength = 12,
      defence = 1, damageFactors = "block", score = 500, wobble = 0.5 },
    { definition = "wood_post", type = "box", width = 0.5, height = 3, material = "wood", strength = 10,
      defence = 1, damageFactors = "block", score = 500, wobble = 0.5 },
    { definition = "wood_square", type = "box", width = 1, height = 1, material = "wood", strength = 8,
      defence = 0.5, damageFactors = "block", score = 500, wobble = 0.5 },
    { definition = "wood_wheel", type = "circle", radius = 0.75, material = "wood", strength = 10,
      damageFactors = "block", score = 500 },
}
