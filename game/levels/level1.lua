-- A wooden frame with a glass roof and one pig.
theme = "meadow"
counts = { birds = 3 }
physicsToWorld = 20
world = {
    ground = { name = "ground", definition = "ground_long", x = 25, y = 1, angle = 0 },
    wood1 = { name = "wood1", definition = "wood_post", x = 34, y = -1.5, angle = 0 },
    wood2 = { name = "wood2", definition = "wood_post", x = 37, y = -1.5, angle = 0 },
    glass1 = { name = "glass1", definition = "glass_pane", x = 35.5, y = -3.2, angle = 0 },
    pig1 = { name = "pig1", definition = "pig_small", x = 35.5, y = -0.6, angle = 0 },
    score1 = { name = "score1", definition = "score_crate", x = 40, y = -0.4, angle = 0 },
    bird1 = { name = "bird1", definition = "bird_red", x = 8, y = -2, angle = 0, startNumber = 1 },
    bird2 = { name = "bird2", definition = "bird_red", x = 6.7, y = -2, angle = 0, startNumber = 2 },
    bird3 = { name = "bird3", definition = "bird_red", x = 5.4, y = -2, angle = 0, startNumber = 3 },
}
