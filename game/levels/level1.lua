-- A wooden tower with a glass roof and one pig, as saveLevel writes a level;
-- the build adds its filename and encrypts it. The ground's top is the line
-- y = 0, below which the engine removes in-game particles.
theme = "meadow"
counts = { birds = 3 }
physicsToWorld = 20
world = {
    ground = { name = "ground", definition = "ground_long", x = 25, y = 1, angle = 0 },
    postLeft = { name = "postLeft", definition = "wood_post", x = 34, y = -1.5, angle = 0 },
    postRight = { name = "postRight", definition = "wood_post", x = 37, y = -1.5, angle = 0 },
    roof = { name = "roof", definition = "glass_pane", x = 35.5, y = -3.2, angle = 0 },
    pig1 = { name = "pig1", definition = "pig_small", x = 35.5, y = -0.6, angle = 0 },
    crate = { name = "crate", definition = "score_crate", x = 40, y = -0.4, angle = 0 },
    bird1 = { name = "bird1", definition = "bird_red", x = 8, y = -2, angle = 0, startNumber = 1 },
}
