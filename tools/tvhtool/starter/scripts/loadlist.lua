-- Runs in the game's table before gamelogic.lua: helpers every later script
-- may use. The Lua libraries are reached through _G.
function clamp(v, lo, hi)
    return _G.math.max(lo, _G.math.min(hi, v))
end
