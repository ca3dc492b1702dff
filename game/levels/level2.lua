-- Two wooden towers, a pig in each.
theme = "meadow"
counts = { birds = 3 }
physicsToWorld = 20
world = {
    ground = { name = "ground", definition = "ground_long", x = 25, y = 1, angle = 0 },
    wood1 = { name = "wood1", definition = "wood_post", x = 28.5, y = -1.5, angle = 0 },
    wood2 = { name = "wood2", definition = "wood_post", x = 31.5, y = -1.5, angle = 0 },
    wood3 = { name = "wood3", definition = "wood_plank", x = 30, y = -3.25, angle = 0 },
    pig1 = { name = "pig1", definition = "pig_small", x = 30, y = -0.6, angle = 0 },
    wood4 = { name = "wood4", definition = "wood_square", x = 29, y = -4, angle = 0 },
    wood5 = { name = "wood5", definition = "wood_square", x = 31, y = -4, angle = 0 },
    wood6 = { name = "wood6", definition = "wood_post", x = 38.5, y = -1.5, angle = 0 },
    wood7 = { name = "wood7", definition = "wood_post", x = 41.5, y = -1.5, angle = 0 },
    wood8 = { name = "wood8", definition = "wood_plank", x = 40, y = -3.25, angle = 0 },
    pig2 = { name = "pig2", definition = "pig_small", x = 40, y = -0.6, angle = 0 },
    wood9 = { name = "wood9", definition = "wood_square", x = 39, y = -4, angle = 0 },
    wood10 = { name = "wood10", definition = "wood_square", x = 41, y = -4, angle = 0 },
    bird1 = { name = "bird1", definition = "bird_red", x = 8, y = -2, angle = 0, startNumber = 1 },
    bird2 = { name = "bird2", definition = "bird_red", x = 6.7, y = -2, angle = 0, startNumber = 2 },
    bird3 = { name = "bird3", definition = "bird_red", x = 5.4, y = -2, angle = 0, startNumber = 3 },
}
