-- Damage factor sets: how hard an object hits each material, and how much of
-- a bird's speed is left after it breaks through one.
bird = {
    damageMultiplier = { wood = 1.0, stone = 0.5, glass = 2.5, pig = 1.5 },
    velocityMultiplier = { wood = 0.7, stone = 0.4, glass = 0.9, pig = 0.8 },
}
heavybird = {
    damageMultiplier = { wood = 1.2, stone = 1.5, glass = 1.0, pig = 1.5 },
    velocityMultiplier = { wood = 0.8, stone = 0.7, glass = 0.95, pig = 0.9 },
}
-- The three small birds: glass is their prey.
smallbird = {
    damageMultiplier = { wood = 0.8, stone = 0.3, glass = 3.0, pig = 1.5 },
    velocityMultiplier = { wood = 0.5, stone = 0.3, glass = 0.95, pig = 0.8 },
}
-- The fast bird goes through wood.
fastbird = {
    damageMultiplier = { wood = 2.0, stone = 0.6, glass = 1.5, pig = 1.5 },
    velocityMultiplier = { wood = 0.9, stone = 0.4, glass = 0.9, pig = 0.8 },
}
block = {
    damageMultiplier = { wood = 1.0, stone = 0.6, glass = 1.4, pig = 1.3 },
}
