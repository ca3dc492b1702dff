-- A stone fortress with a large pig inside and a small one on the roof, and a plank on a hinge.
theme = "meadow"
counts = { birds = 3 }
physicsToWorld = 20
world = {
    ground = { name = "ground", definition = "ground_long", x = 25, y = 1, angle = 0 },
    ledge = { name = "ledge", definition = "ledge", x = 38, y = -11, angle = 0 },
    stone1 = { name = "stone1", definition = "stone_pillar", x = 33, y = -1.5, angle = 0 },
    stone2 = { name = "stone2", definition = "stone_pillar", x = 38, y = -1.5, angle = 0 },
    stone3 = { name = "stone3", definition = "stone_slab", x = 35.5, y = -3.25, angle = 0 },
    pig1 = { name = "pig1", definition = "pig_large", x = 35.5, y = -1, angle = 0 },
    pig2 = { name = "pig2", definition = "pig_small", x = 35.5, y = -4.1, angle = 0 },
    plank = { name = "plank", definition = "wood_plank", x = 38, y = -9, angle = 0 },
    crate = { name = "crate", definition = "crate_fragile", x = 41, y = -12, angle = 0 },
    bird1 = { name = "bird1", definition = "bird_heavy", x = 8, y = -2, angle = 0, startNumber = 1 },
    bird2 = { name = "bird2", definition = "bird_red", x = 6.7, y = -2, angle = 0, startNumber = 2 },
    bird3 = { name = "bird3", definition = "bird_red", x = 5.4, y = -2, angle = 0, startNumber = 3 },
}
joints = {
    hinge = { type = 3, name = "hinge", end1 = "ledge", end2 = "plank", x1 = 0, y1 = 0.5, x2 = 0, y2 = 0 },
    fuse = { type = 5, name = "fuse", end1 = "plank", end2 = "crate", destroyTimer = 0.5 },
}
