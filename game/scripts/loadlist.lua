-- Runs in the game's own environment before gamelogic.lua: shared helpers and
-- the defaults every later script may rely on.

function clamp(v, lo, hi)
    if v < lo then return lo end
    if v > hi then return hi end
    return v
end

-- settings entries with their defaults; values saved earlier win.
defaultSettings = {
    runs = 0,
    audioEnabled = true,
}
