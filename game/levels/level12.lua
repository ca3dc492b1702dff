-- A keep of stone and wood with helmeted pigs; the heavy bird comes last.
theme = "canyon"
counts = { birds = 4 }
physicsToWorld = 20
world = {
    ground = { name = "ground", definition = "ground_long", x = 25, y = 1, angle = 0 },
    stone1 = { name = "stone1", definition = "stone_pillar", x = 32, y = -1.5, angle = 0 },
    stone2 = { name = "stone2", definition = "stone_pillar", x = 37, y = -1.5, angle = 0 },
    stone3 = { name = "stone3", definition = "stone_slab", x = 34.5, y = -3.25, angle = 0 },
    pig1 = { name = "pig1", definition = "pig_helmet", x = 34.5, y = -0.7, angle = 0 },
    wood1 = { name = "wood1", definition = "wood_post", x = 33.5, y = -5, angle = 0 },
    wood2 = { name = "wood2", definition = "wood_post", x = 35.5, y = -5, angle = 0 },
    wood3 = { name = "wood3", definition = "wood_plank", x = 34.5, y = -6.75, angle = 0 },
    pig2 = { name = "pig2", definition = "pig_small", x = 34.5, y = -4.1, angle = 0 },
    wood4 = { name = "wood4", definition = "wood_post", x = 41, y = -1.5, angle = 0 },
    wood5 = { name = "wood5", definition = "wood_post", x = 44, y = -1.5, angle = 0 },
    glass1 = { name = "glass1", definition = "glass_pane", x = 42.5, y = -3.2, angle = 0 },
    pig3 = { name = "pig3", definition = "pig_helmet", x = 42.5, y = -0.7, angle = 0 },
    bird1 = { name = "bird1", definition = "bird_red", x = 8, y = -2, angle = 0, startNumber = 1 },
    bird2 = { name = "bird2", definition = "bird_fast", x = 6.7, y = -2, angle = 0, startNumber = 2 },
    bird3 = { name = "bird3", definition = "bird_split", x = 5.4, y = -2, angle = 0, startNumber = 3 },
    bird4 = { name = "bird4", definition = "bird_heavy", x = 4.1, y = -2, angle = 0, startNumber = 4 },
}
