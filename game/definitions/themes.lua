-- Themes of the demo levels. Colours are 0 to 255. A layer is
-- { name, sprite, parallax, layer scale, scroll speed }: parallax 1 moves with
-- the camera, smaller values lag behind it; the layer art is drawn at half
-- scale. Background layers go from far to near; the foreground layer (the
-- grass along the ground's top) is drawn over the objects, and the ground
-- colour fills the window below it.
meadow = {
    skyColor = { r = 120, g = 190, b = 235 },
    groundColor = { r = 138, g = 90, b = 46 },
    bgLayers = {
        { "clouds", "clouds", 0.1, 0.5, 3 },
        { "far hills", "hills_far", 0.3, 0.5 },
        { "near hills", "hills_near", 0.6, 0.5 },
    },
    fgLayers = { { "grass", "grass_front", 1, 0.5 } },
}
dusk = {
    skyColor = { r = 60, g = 40, b = 90 },
    groundColor = { r = 138, g = 90, b = 46 },
    bgLayers = {
        { "far hills", "hills_far", 0.3, 0.5 },
        { "near hills", "hills_near", 0.6, 0.5 },
    },
    fgLayers = { { "grass", "grass_front", 1, 0.5 } },
}
-- The canyon: a warm evening sky over red mesas, sand along the ground's top
-- and red earth below it.
canyon = {
    skyColor = { r = 244, g = 190, b = 130 },
    groundColor = { r = 160, g = 82, b = 45 },
    bgLayers = {
        { "clouds", "wisps", 0.1, 0.5, 2 },
        { "far mesas", "mesas_far", 0.3, 0.5 },
        { "near mesas", "mesas_near", 0.6, 0.5 },
    },
    fgLayers = { { "sand", "sand_front", 1, 0.5 } },
}
