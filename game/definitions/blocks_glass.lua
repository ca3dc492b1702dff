-- Glass: breaks easily, lets birds through at speed.
glass = {
    { definition = "glass_pane", type = "box", width = 4, height = 0.4, material = "glass", strength = 4,
      damageFactors = "block", score = 300, wobble = 1 },
    { definition = "glass_post", type = "box", width = 0.4, height = 3, material = "glass", strength = 4,
      damageFactors = "block", score = 300, wobble = 1 },
    { definition = "glass_square", type = "box", width = 1, height = 1, material = "glass", strength = 3,
      damageFactors = "block", score = 300, wobble = 1 },
}
