-- N boxes in pyramids hit by 20 launched circles; one 1/30 s step a frame and
-- every body's pose copied into its Lua table, as Tarvenholt publishes it.
local n = tonumber(os.getenv("PEER_N") or "100")
local world
local bodies, tables = {}, {}
local launched = 0

local function add(body, t)
    bodies[#bodies + 1] = body
    tables[#tables + 1] = t
end

local function box(x, y, w, h, kind, density, friction, restitution)
    local body = love.physics.newBody(world, x, y, kind)
    -- Tarvenholt's skin is part of the box here.
    local shape = love.physics.newRectangleShape(w + 2 * scenes.SKIN, h + 2 * scenes.SKIN)
    local fixture = love.physics.newFixture(body, shape, density)
    fixture:setFriction(friction)
    fixture:setRestitution(restitution)
    if kind == "dynamic" then
        -- Tarvenholt's skin adds no mass: the mass and inertia of the w x h box.
        local mass = density * w * h
        body:setMassData(0, 0, mass, mass * (w * w + h * h) / 12)
    end
    body:setAngularDamping(1)
    add(body, {x = x, y = y, angle = 0})
end

function love.load()
    love.physics.setMeter(1)
    world = love.physics.newWorld(0, scenes.GRAVITY, true)
    box(0, scenes.GROUND_Y, 600, 2, "static", 0, 0.8, 0)
    for _, p in ipairs(scenes.boxes(n)) do
        box(p[1], p[2], scenes.BOX, scenes.BOX, "dynamic", 1, 0.6, 0.1)
    end
end

local function launch()
    local x, y, vx, vy = scenes.launch(launched, n)
    local body = love.physics.newBody(world, x, y, "dynamic")
    local fixture = love.physics.newFixture(body, love.physics.newCircleShape(scenes.RADIUS), 5)
    fixture:setFriction(0.5)
    fixture:setRestitution(0.2)
    body:setAngularDamping(2)
    body:setBullet(true)
    body:setLinearVelocity(vx, vy)
    add(body, {x = x, y = y, angle = 0})
    launched = launched + 1
end

local steps = 0

function love.update(dt)
    countFrame()
    -- Tarvenholt steps with 10 velocity and 10 position iterations; the same here.
    world:update(scenes.STEP, 10, 10)
    steps = steps + 1
    if steps % scenes.CIRCLE_EVERY == 0 and launched < scenes.CIRCLES then
        launch()
    end
    for i = 1, #bodies do
        local body, t = bodies[i], tables[i]
        local awake = body:isAwake()
        if awake then
            t.x, t.y = body:getPosition()
        end
        t.angle = body:getAngle()
        t.sleeping = not awake
    end
end

-- With PEER_REPORT set, the last frame prints what moved, to compare with Tarvenholt.
local report, last = os.getenv("PEER_REPORT"), tonumber(os.getenv("PEER_FRAMES") or "0")

function love.draw()
    if report and steps == last then
        local awake, turned = 0, 0
        for i = 1, #tables do
            awake = awake + (tables[i].sleeping and 0 or 1)
            turned = turned + (tables[i].angle ~= 0 and 1 or 0)
        end
        print("bodies " .. #tables .. " awake " .. awake .. " turned " .. turned)
    end
end
