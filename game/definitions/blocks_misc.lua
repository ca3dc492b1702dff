-- Miscellaneous shapes.
misc = {
    { definition = "wood_triangle", type = "polygon", width = 2, height = 2, material = "wood", strength = 8,
      damageFactors = "block", score = 500, vertices = { -1, 1, 1, 1, 0, -1 } },
}
