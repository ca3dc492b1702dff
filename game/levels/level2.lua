-- A stone fortress with a swinging plank on a hinge and a fuse that drops a
-- crate once the plank is gone. The ground's top is the line y = 0.
theme = "dusk"
counts = { birds = 2 }
physicsToWorld = 20
world = {
    ground = { name = "ground", definition = "ground_long", x = 25, y = 1, angle = 0 },
    ledge = { name = "ledge", definition = "ledge", x = 38, y = -11, angle = 0 },
    pillarLeft = { name = "pillarLeft", definition = "stone_pillar", x = 33, y = -1.5, angle = 0 },
    pillarRight = { name = "pillarRight", definition = "stone_pillar", x = 38, y = -1.5, angle = 0 },
    slab = { name = "slab", definition = "stone_slab", x = 35.5, y = -3.2, angle = 0 },
    pig1 = { name = "pig1", definition = "pig_large", x = 35.5, y = -1, angle = 0 },
    pig2 = { name = "pig2", definition = "pig_small", x = 35.5, y = -4.1, angle = 0 },
    plank = { name = "plank", definition = "wood_plank", x = 38, y = -9, angle = 0 },
    crate = { name = "crate", definition = "crate_fragile", x = 41, y = -12, angle = 0 },
    bird1 = { name = "bird1", definition = "bird_heavy", x = 8, y = -2, angle = 0, startNumber = 1 },
}
joints = {
    hinge = { type = 3, name = "hinge", end1 = "ledge", end2 = "plank", x1 = 0, y1 = 0.5, x2 = 0, y2 = 0 },
    fuse = { type = 5, name = "fuse", end1 = "plank", end2 = "crate", destroyTimer = 0.5 },
}
