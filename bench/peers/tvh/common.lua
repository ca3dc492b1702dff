-- The callbacks every Tarvenholt scene leaves empty; a scene script that
-- follows defines the ones it uses.
local tonumber, os = _G.tonumber, _G.os

function updateValues()
end

function gamePaused()
end

function gameResumed()
end

function removeBlocks()
end

function update(dt, dt2)
end

function draw()
end

function peerParameter(name, default)
    return tonumber(os.getenv(name) or default)
end

function blockCollision(a, b, impact, damaged, last)
end

function birdCollision(projectile, other, impact, damage)
end
