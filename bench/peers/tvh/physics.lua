-- N boxes in pyramids hit by 20 launched circles; one 1/30 s step a frame
-- (the driver passes --fixed-dt of one step). The engine publishes every
-- object's pose into objects.world itself.
local ipairs = _G.ipairs
local n = peerParameter("PEER_N", "100")
local launched = 0
local frame = 0

function createStartUpAssets()
    objects.world = {}
    objects.joints = {}
    deadBlocks = {}
    createBox("ground", "", 0, scenes.GROUND_Y, 600, 2, 0, 0.8, 0, true, false, 0)
    for i, p in ipairs(scenes.boxes(n)) do
        createBox("box" .. i, "", p[1], p[2], scenes.BOX, scenes.BOX, 1, 0.6, 0.1, true, false, 1)
    end
    setPhysicsEnabled(true)
end

function update(dt, dt2)
    frame = frame + 1
    if frame % scenes.CIRCLE_EVERY == 0 and launched < scenes.CIRCLES then
        local x, y, vx, vy = scenes.launch(launched, n)
        local name = "ball" .. launched
        createCircle(name, "", x, y, scenes.RADIUS, 5, 0.5, 0.2, true, true, 2)
        setVelocity(name, vx, vy)
        launched = launched + 1
    end
end

-- With PEER_REPORT set, the last frame prints what moved, to compare with LOVE.
local report, last = _G.os.getenv("PEER_REPORT"), peerParameter("PEER_FRAMES", "0")
local print, pairs = _G.print, _G.pairs
local plainUpdate = update
function update(dt, dt2)
    plainUpdate(dt, dt2)
    if report and frame == last then
        local count, awake, fallen = 0, 0, 0
        for _, t in pairs(objects.world) do
            count = count + 1
            awake = awake + (t.sleeping and 0 or 1)
            fallen = fallen + ((t.angle or 0) ~= 0 and 1 or 0)
        end
        print("bodies " .. count .. " awake " .. awake .. " turned " .. fallen)
    end
end
