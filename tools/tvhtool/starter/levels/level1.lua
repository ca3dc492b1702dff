-- The first level, in the form saveLevel writes it: objects by name, each
-- with its definition and position in world units (20 pixels each, y down).
-- tvhtool build adds the file name and encrypts it.
world = {
    floor = { name = "floor", definition = "floor", x = 16, y = 18, angle = 0 },
    box1 = { name = "box1", definition = "box", x = 15, y = 4, angle = 0.3 },
}
