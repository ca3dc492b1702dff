-- A pig far away behind a wooden wall: only the yellow bird, sped up, gets there.
theme = "canyon"
counts = { birds = 2 }
physicsToWorld = 20
world = {
    ground = { name = "ground", definition = "ground_long", x = 25, y = 1, angle = 0 },
    wood1 = { name = "wood1", definition = "wood_post", x = 52, y = -1.5, angle = 0 },
    wood2 = { name = "wood2", definition = "wood_post", x = 52, y = -4.5, angle = 0 },
    pig1 = { name = "pig1", definition = "pig_small", x = 57, y = -0.6, angle = 0 },
    wood3 = { name = "wood3", definition = "wood_post", x = 60, y = -1.5, angle = 0 },
    wood4 = { name = "wood4", definition = "wood_plank", x = 58.5, y = -3.25, angle = 0 },
    bird1 = { name = "bird1", definition = "bird_fast", x = 8, y = -2, angle = 0, startNumber = 1 },
    bird2 = { name = "bird2", definition = "bird_fast", x = 6.7, y = -2, angle = 0, startNumber = 2 },
}
