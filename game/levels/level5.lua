-- Three glass boxes, a pig in each, and only two birds: the blue one splits in three.
theme = "meadow"
counts = { birds = 2 }
physicsToWorld = 20
world = {
    ground = { name = "ground", definition = "ground_long", x = 25, y = 1, angle = 0 },
    glass1 = { name = "glass1", definition = "glass_post", x = 29, y = -1.5, angle = 0 },
    glass2 = { name = "glass2", definition = "glass_post", x = 31, y = -1.5, angle = 0 },
    glass3 = { name = "glass3", definition = "glass_square", x = 30, y = -3.5, angle = 0 },
    pig1 = { name = "pig1", definition = "pig_small", x = 30, y = -0.6, angle = 0 },
    glass4 = { name = "glass4", definition = "glass_post", x = 34, y = -1.5, angle = 0 },
    glass5 = { name = "glass5", definition = "glass_post", x = 36, y = -1.5, angle = 0 },
    glass6 = { name = "glass6", definition = "glass_square", x = 35, y = -3.5, angle = 0 },
    pig2 = { name = "pig2", definition = "pig_small", x = 35, y = -0.6, angle = 0 },
    glass7 = { name = "glass7", definition = "glass_post", x = 39, y = -1.5, angle = 0 },
    glass8 = { name = "glass8", definition = "glass_post", x = 41, y = -1.5, angle = 0 },
    glass9 = { name = "glass9", definition = "glass_square", x = 40, y = -3.5, angle = 0 },
    pig3 = { name = "pig3", definition = "pig_small", x = 40, y = -0.6, angle = 0 },
    bird1 = { name = "bird1", definition = "bird_split", x = 8, y = -2, angle = 0, startNumber = 1 },
    bird2 = { name = "bird2", definition = "bird_split", x = 6.7, y = -2, angle = 0, startNumber = 2 },
}
