-- Ice ledges that break, with pigs on them, and a glass tower.
theme = "canyon"
counts = { birds = 3 }
physicsToWorld = 20
world = {
    ground = { name = "ground", definition = "ground_long", x = 25, y = 1, angle = 0 },
    ice1 = { name = "ice1", definition = "ice_ledge", x = 31, y = -5.25, angle = 0 },
    ice2 = { name = "ice2", definition = "ice_ledge", x = 38, y = -8.25, angle = 0 },
    pig1 = { name = "pig1", definition = "pig_small", x = 31, y = -6.1, angle = 0 },
    pig2 = { name = "pig2", definition = "pig_small", x = 38, y = -9.1, angle = 0 },
    glass1 = { name = "glass1", definition = "glass_post", x = 43, y = -1.5, angle = 0 },
    glass2 = { name = "glass2", definition = "glass_post", x = 46, y = -1.5, angle = 0 },
    glass3 = { name = "glass3", definition = "glass_pane", x = 44.5, y = -3.2, angle = 0 },
    pig3 = { name = "pig3", definition = "pig_small", x = 44.5, y = -0.6, angle = 0 },
    bird1 = { name = "bird1", definition = "bird_split", x = 8, y = -2, angle = 0, startNumber = 1 },
    bird2 = { name = "bird2", definition = "bird_red", x = 6.7, y = -2, angle = 0, startNumber = 2 },
    bird3 = { name = "bird3", definition = "bird_red", x = 5.4, y = -2, angle = 0, startNumber = 3 },
}
