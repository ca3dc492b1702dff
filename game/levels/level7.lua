-- A bridge of planks hung between two rocks, pigs on it.
theme = "canyon"
counts = { birds = 3 }
physicsToWorld = 20
world = {
    ground = { name = "ground", definition = "ground_long", x = 25, y = 1, angle = 0 },
    rockLeft = { name = "rockLeft", definition = "ledge", x = 28, y = -4.5, angle = 0 },
    rockRight = { name = "rockRight", definition = "ledge", x = 46, y = -4.5, angle = 0 },
    board1 = { name = "board1", definition = "wood_plank", x = 33, y = -4.75, angle = 0 },
    board2 = { name = "board2", definition = "wood_plank", x = 37, y = -4.75, angle = 0 },
    board3 = { name = "board3", definition = "wood_plank", x = 41, y = -4.75, angle = 0 },
    pig1 = { name = "pig1", definition = "pig_small", x = 37, y = -5.6, angle = 0 },
    pig2 = { name = "pig2", definition = "pig_small", x = 41, y = -5.6, angle = 0 },
    bird1 = { name = "bird1", definition = "bird_red", x = 8, y = -2, angle = 0, startNumber = 1 },
    bird2 = { name = "bird2", definition = "bird_red", x = 6.7, y = -2, angle = 0, startNumber = 2 },
    bird3 = { name = "bird3", definition = "bird_split", x = 5.4, y = -2, angle = 0, startNumber = 3 },
}
joints = {
    link1 = { type = 3, name = "link1", end1 = "rockLeft", end2 = "board1", x1 = 3, y1 = -0.25, x2 = -2, y2 = 0 },
    link2 = { type = 3, name = "link2", end1 = "board1", end2 = "board2", x1 = 2, y1 = 0, x2 = -2, y2 = 0 },
    link3 = { type = 3, name = "link3", end1 = "board2", end2 = "board3", x1 = 2, y1 = 0, x2 = -2, y2 = 0 },
    link4 = { type = 3, name = "link4", end1 = "board3", end2 = "rockRight", x1 = 2, y1 = 0, x2 = -3, y2 = -0.25 },
}
