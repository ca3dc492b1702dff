-- The demo's particle effects, started by the game rules with
-- particles.addParticles(name, count, x, y, areaWidth, areaHeight, angle).
-- Velocities are pixels per second (in-game: game pixels, 20 a world unit),
-- directions and rotations degrees (0 points right, 90 down), spins radians
-- per second, gravity pixels per second squared (the world's own is 400).
-- In-game particles vanish below y = 0, the ground's top.
particles = {
    -- Wood hit hard or broken: splinters thrown up, tumbling back down.
    wood_splinters = {
        sprites = { "splinter" }, lifeTime = 1.2,
        minVel = 80, maxVel = 220, minAngleEmitter = 200, maxAngleEmitter = 340,
        minAngle = 0, maxAngle = 360, minAngleVel = -12, maxAngleVel = 12,
        minScaleBegin = 0.5, maxScaleBegin = 0.8, minScaleEnd = 0.4, maxScaleEnd = 0.6,
        gravityX = 0, gravityY = 500,
    },
    -- Glass: faster, smaller shards that shrink as they fall.
    glass_shards = {
        sprites = { "shard" }, lifeTime = 0.9,
        minVel = 120, maxVel = 280, minAngleEmitter = 190, maxAngleEmitter = 350,
        minAngle = 0, maxAngle = 360, minAngleVel = -16, maxAngleVel = 16,
        minScaleBegin = 0.5, maxScaleBegin = 0.9, minScaleEnd = 0.2, maxScaleEnd = 0.4,
        gravityX = 0, gravityY = 600,
    },
    -- Birds: feathers scattered in every direction, drifting down slowly.
    feathers = {
        sprites = { "feather" }, lifeTime = 1.6,
        minVel = 30, maxVel = 90, minAngleEmitter = 0, maxAngleEmitter = 360,
        minAngle = 0, maxAngle = 360, minAngleVel = -4, maxAngleVel = 4,
        minScaleBegin = 0.5, maxScaleBegin = 0.7, minScaleEnd = 0.3, maxScaleEnd = 0.5,
        gravityX = 10, gravityY = 60,
    },
    -- Stone and pigs: puffs of dust that rise a little and swell; they start
    -- in the middle part of the object.
    dust_puffs = {
        sprites = { "dust" }, lifeTime = 0.9,
        minVel = 15, maxVel = 50, minAngleEmitter = 180, maxAngleEmitter = 360,
        minAngle = 0, maxAngle = 360, minAngleVel = -1, maxAngleVel = 1,
        minScaleBegin = 0.4, maxScaleBegin = 0.7, minScaleEnd = 1.0, maxScaleEnd = 1.5,
        gravityX = 0, gravityY = -20, emitAreaScaleX = 0.8, emitAreaScaleY = 0.5,
    },
    -- The level-cleared banner: sparkles in window pixels (menu particles)
    -- that shrink through three sprites as they age.
    menu_sparkle = {
        sprites = { "sparkle_1", "sparkle_2", "sparkle_3" }, animation = "lifeTime", lifeTime = 1.0,
        minVel = 20, maxVel = 80, minAngleEmitter = 0, maxAngleEmitter = 360,
        minAngle = 0, maxAngle = 90, minAngleVel = -3, maxAngleVel = 3,
        minScaleBegin = 0.8, maxScaleBegin = 1.2, minScaleEnd = 0.8, maxScaleEnd = 1.2,
        gravityX = 0, gravityY = 30,
    },
    -- Feathers drifting down over the menus, in window pixels.
    menu_feathers = {
        sprites = { "feather" }, lifeTime = 9,
        minVel = 10, maxVel = 30, minAngleEmitter = 60, maxAngleEmitter = 120,
        minAngle = 0, maxAngle = 360, minAngleVel = -1.5, maxAngleVel = 1.5,
        minScaleBegin = 0.9, maxScaleBegin = 1.4, minScaleEnd = 0.9, maxScaleEnd = 1.4,
        gravityX = 6, gravityY = 12,
    },
}
