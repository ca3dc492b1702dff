-- A stone wall with a pig behind it: thrown high, a bird drops in.
theme = "meadow"
counts = { birds = 3 }
physicsToWorld = 20
world = {
    ground = { name = "ground", definition = "ground_long", x = 25, y = 1, angle = 0 },
    stone1 = { name = "stone1", definition = "stone_pillar", x = 28, y = -1.5, angle = 0 },
    stone2 = { name = "stone2", definition = "stone_pillar", x = 28, y = -4.5, angle = 0 },
    stone3 = { name = "stone3", definition = "stone_block", x = 28, y = -6.5, angle = 0 },
    pig1 = { name = "pig1", definition = "pig_small", x = 32, y = -0.6, angle = 0 },
    pig2 = { name = "pig2", definition = "pig_small", x = 36, y = -0.6, angle = 0 },
    wood1 = { name = "wood1", definition = "wood_post", x = 38, y = -1.5, angle = 0 },
    wood2 = { name = "wood2", definition = "wood_plank", x = 36.5, y = -3.25, angle = 0 },
    bird1 = { name = "bird1", definition = "bird_red", x = 8, y = -2, angle = 0, startNumber = 1 },
    bird2 = { name = "bird2", definition = "bird_red", x = 6.7, y = -2, angle = 0, startNumber = 2 },
    bird3 = { name = "bird3", definition = "bird_fast", x = 5.4, y = -2, angle = 0, startNumber = 3 },
}
