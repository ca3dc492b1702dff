-- A plank swings on a hinge under a ledge; pigs stand below it and on a tower.
theme = "meadow"
counts = { birds = 3 }
physicsToWorld = 20
world = {
    ground = { name = "ground", definition = "ground_long", x = 25, y = 1, angle = 0 },
    ledge = { name = "ledge", definition = "ledge", x = 33, y = -10.5, angle = 0 },
    plank = { name = "plank", definition = "wood_plank", x = 33, y = -8.2, angle = 1.5708 },
    pig1 = { name = "pig1", definition = "pig_small", x = 33, y = -0.6, angle = 0 },
    wood1 = { name = "wood1", definition = "wood_square", x = 31.5, y = -0.5, angle = 0 },
    wood2 = { name = "wood2", definition = "wood_square", x = 34.5, y = -0.5, angle = 0 },
    wood3 = { name = "wood3", definition = "wood_post", x = 38.5, y = -1.5, angle = 0 },
    wood4 = { name = "wood4", definition = "wood_post", x = 41.5, y = -1.5, angle = 0 },
    wood5 = { name = "wood5", definition = "wood_plank", x = 40, y = -3.25, angle = 0 },
    pig2 = { name = "pig2", definition = "pig_small", x = 40, y = -4.1, angle = 0 },
    bird1 = { name = "bird1", definition = "bird_red", x = 8, y = -2, angle = 0, startNumber = 1 },
    bird2 = { name = "bird2", definition = "bird_red", x = 6.7, y = -2, angle = 0, startNumber = 2 },
    bird3 = { name = "bird3", definition = "bird_red", x = 5.4, y = -2, angle = 0, startNumber = 3 },
}
joints = {
    hinge = { type = 3, name = "hinge", end1 = "ledge", end2 = "plank", x1 = 0, y1 = 0.5, x2 = -1.8, y2 = 0 },
}
