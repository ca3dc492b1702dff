-- Pigs on a high rock and a tower of wood at its foot.
theme = "canyon"
counts = { birds = 3 }
physicsToWorld = 20
world = {
    ground = { name = "ground", definition = "ground_long", x = 25, y = 1, angle = 0 },
    mesa = { name = "mesa", definition = "ledge", x = 38, y = -7.5, angle = 0 },
    stone1 = { name = "stone1", definition = "stone_pillar", x = 36, y = -9.5, angle = 0 },
    stone2 = { name = "stone2", definition = "stone_pillar", x = 40, y = -9.5, angle = 0 },
    pig1 = { name = "pig1", definition = "pig_small", x = 38, y = -8.6, angle = 0 },
    wood1 = { name = "wood1", definition = "wood_square", x = 42, y = -8.5, angle = 0 },
    wood2 = { name = "wood2", definition = "wood_post", x = 28.5, y = -1.5, angle = 0 },
    wood3 = { name = "wood3", definition = "wood_post", x = 31.5, y = -1.5, angle = 0 },
    wood4 = { name = "wood4", definition = "wood_plank", x = 30, y = -3.25, angle = 0 },
    pig2 = { name = "pig2", definition = "pig_small", x = 30, y = -0.6, angle = 0 },
    bird1 = { name = "bird1", definition = "bird_red", x = 8, y = -2, angle = 0, startNumber = 1 },
    bird2 = { name = "bird2", definition = "bird_red", x = 6.7, y = -2, angle = 0, startNumber = 2 },
    bird3 = { name = "bird3", definition = "bird_fast", x = 5.4, y = -2, angle = 0, startNumber = 3 },
}
