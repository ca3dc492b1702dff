-- Runs in the game's own environment before gamelogic.lua: the helpers and
-- defaults every later script relies on, then the game's parts, each from a
-- file of its own. Those files switch to the game's environment on their
-- first line, so their globals and functions land beside these.

function clamp(v, lo, hi)
    if v < lo then return lo end
    if v > hi then return hi end
    return v
end

-- Game pixels a world unit; object art is drawn at half its size.
UNIT = 20
SPRITE_SCALE = 0.5
-- drawString of a set that does not exist draws its key: the way to draw a
-- text made at run time, such as a score.
LITERAL = "literal"

function text(key)
    return res.getString("TEXTS_BASIC", key)
end

function hasSprite(name)
    return res.getSpriteBounds(name) > 0
end

-- settings entries with their defaults; values saved earlier win.
defaultSettings = {
    runs = 0,
    audioEnabled = true,
    volume = 1,
    musicVolume = 0.6,
    fullscreen = false,
    language = "en_EN",
}

-- In the order they depend on each other: later parts call earlier ones.
local PARTS = { "ui", "assets", "progress", "stage", "sling", "rules", "screens" }
gameParts = {}
for _, name in _G.ipairs(PARTS) do
    loadLuaFileToObject(scriptPath .. "/" .. name .. ".lua", gameParts, name)
end
