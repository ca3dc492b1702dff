-- Builds the benchmark level once and lets it run. The box count comes from
-- the environment variable TVH_BENCH_BOXES (default 500).
local math, os, tonumber, tostring, print = _G.math, _G.os, _G.tonumber, _G.tostring, _G.print

function updateValues()
end

function createStartUpAssets()
    objects.world = {}
    objects.joints = {}
    deadBlocks = {}
    local n = tonumber(os.getenv("TVH_BENCH_BOXES") or "500")
    local columns = math.ceil(n / 10)
    local left = -columns * 1.1 / 2
    createBox("ground", "", 0, 20, 600, 2, 0, 0.8, 0, true, false, 0)
    for i = 0, n - 1 do
        local c, r = i % columns, math.floor(i / columns)
        createBox("box" .. i, "wood", left + c * 1.1, 18.45 - r * 1.02, 1, 1, 1, 0.6, 0.1, true, false, 1)
    end
    for i = 0, 19 do
        local name = "ball" .. i
        local x, y = left - 6 - (i % 5) * 1.3, 17 - math.floor(i / 5) * 1.3
        createCircle(name, "rock", x, y, 0.5, 5, 0.5, 0.2, true, true, 2)
        applyImpulse(name, 60, -25, x, y)
    end
    setPhysicsEnabled(true)
end

function gameResumed()
end

function gamePaused()
end

function removeBlocks()
end

local frames = 0

function update(dt, dt2)
    frames = frames + 1
    if frames == 1200 then
        print("world benchmark: " .. frames .. " frames, moving " .. tostring(hasMovingObjects) .. "\n")
    end
end

function draw()
end
