-- The slingshot and the birds: the queue beside it, aiming with the mouse
-- (press on the bird, drag back, release) or the keyboard (arrows aim, Space
-- throws), the dotted path of the aim, the throw, the birds' tricks on a tap
-- during flight, and the trails of the shots.
_G.setfenv(1, gamelua)
local ipairs, math, table = _G.ipairs, _G.math, _G.table

-- The farthest the band stretches, in world units, and the speed of a bird
-- thrown at that stretch (world units a second). Shorter pulls throw slower
-- in proportion; one shorter than MIN_PULL puts the bird back.
MAX_PULL = 3
LAUNCH_SPEED = 31
MIN_PULL = 0.4
GRAVITY = 20

-- Each kind of bird: its size in the sling and its trick.
local KINDS = {
    bird_red = { radius = 0.5 },
    bird_heavy = { radius = 0.7 },
    bird_split = { radius = 0.45, trick = "split" },
    bird_fast = { radius = 0.5, trick = "boost" },
}
local SPLIT_ANGLE = 0.22
local BOOST = 2.2
local BOOST_LIMIT = 60

Sling = { queue = {}, ready = nil, drag = nil, kb = nil, shot = nil, count = 0 }

local function kindOf(definition)
    return KINDS[definition] or { radius = 0.5 }
end

function Sling.reset()
    Sling.queue = {}
    for i, d in ipairs(Stage.birds) do
        Sling.queue[i] = d
    end
    Sling.ready, Sling.drag, Sling.shot, Sling.count = nil, nil, nil, 0
    Sling.kb = { angle = 0.45, power = 0.85, active = false }
    Sling.loadNext()
end

function Sling.loadNext()
    Sling.ready = table.remove(Sling.queue, 1)
    Sling.drag = nil
end

-- Birds not thrown yet, the one in the sling included.
function Sling.birdsLeft()
    return #Sling.queue + (Sling.ready and 1 or 0)
end

-- The pull: where the bird is held, from the pocket; limited to the band's
-- stretch and to the ground. The bird flies the opposite way.
local function limitPull(dx, dy)
    local s = Stage.sling
    local len = math.sqrt(dx * dx + dy * dy)
    if len > MAX_PULL then
        dx, dy = dx / len * MAX_PULL, dy / len * MAX_PULL
    end
    local r = kindOf(Sling.ready).radius
    local lowest = s.ground - r - 0.05
    if s.py + dy > lowest then
        dy = lowest - s.py
    end
    return dx, dy
end

-- The pull of the aim now: the mouse's while dragging, else the keyboard's.
function Sling.pull()
    if Sling.drag then
        return Sling.drag[1], Sling.drag[2]
    end
    local kb = Sling.kb
    local len = kb.power * MAX_PULL
    return limitPull(-math.cos(kb.angle) * len, math.sin(kb.angle) * len)
end

local function velocityOf(pullX, pullY)
    local k = LAUNCH_SPEED / MAX_PULL
    return -pullX * k, -pullY * k
end

-- Throws the bird in the sling, held pullX, pullY from the pocket (world
-- units; the bird flies the opposite way). Every throw, the player's and
-- the scripted ones alike, goes through here.
function Sling.launch(pullX, pullY)
    local s, definition = Stage.sling, Sling.ready
    if not s or not definition then
        return false
    end
    pullX, pullY = limitPull(pullX, pullY)
    if pullX * pullX + pullY * pullY < MIN_PULL * MIN_PULL then
        Sling.drag = nil
        return false
    end
    Sling.count = Sling.count + 1
    local name = "shot" .. Sling.count
    local t = Stage.create({ name = name, definition = definition, x = s.px + pullX, y = s.py + pullY, angle = 0 })
    if not t then
        return false
    end
    t.thrown = true
    local vx, vy = velocityOf(pullX, pullY)
    setVelocity(name, vx, vy)
    Sling.ready, Sling.drag = nil, nil
    Sling.shot = { time = 0, definition = definition, trick = false, birds = { name }, dots = {} }
    startNewTrajectory()
    Effects.burst(t, 3)
    Effects.dust(s.x, s.ground)
    Assets.play("throw", 0.7, 5)
    return true
end

local function split(name, t)
    local vx, vy = t.xVel or 0, t.yVel or 0
    local birds = {}
    for i = -1, 1 do
        local a = i * SPLIT_ANGLE
        local cs, sn = math.cos(a), math.sin(a)
        local part = name .. "_" .. (i + 2)
        local nx, ny = -vy, vx
        local len = math.sqrt(nx * nx + ny * ny)
        local off = len > 0 and 0.45 * i / len or 0
        local p = Stage.create({ name = part, definition = "bird_split_small", x = t.x + nx * off,
                                 y = t.y + ny * off, angle = 0 })
        if p then
            p.thrown = true
            setVelocity(part, vx * cs - vy * sn, vx * sn + vy * cs)
            birds[#birds + 1] = part
        end
    end
    removeObject(name)
    objects.world[name] = nil
    Sling.shot.birds = birds
    Assets.play("split", 0.8, 5)
end

-- The trick of the bird in flight: once, and only before it hits anything.
function Sling.tap()
    local shot = Sling.shot
    if not shot or shot.trick then
        return false
    end
    local name = shot.birds[1]
    local t = objects.world[name]
    local trick = kindOf(shot.definition).trick
    if not t or t.hit or not trick then
        return false
    end
    shot.trick = true
    Effects.burst(t, 6)
    if trick == "split" then
        split(name, t)
    else
        local vx, vy = t.xVel or 0, t.yVel or 0
        local speed = math.sqrt(vx * vx + vy * vy)
        local k = speed > 0 and math.min(BOOST, BOOST_LIMIT / speed) or 1
        setVelocity(name, vx * k, vy * k)
        Assets.play("boost", 0.8, 5)
    end
    return true
end

function Sling.onHit(name)
    local t = objects.world[name]
    if t and not t.hit then
        t.hit = true
        addPuffToTrajectory(1, t.x * UNIT, t.y * UNIT)
    end
end

-- Dots behind each bird of the shot until it first hits something.
local TRAIL_SPACING = 14

local function followTrails(shot)
    for i, name in ipairs(shot.birds) do
        local t = objects.world[name]
        if t and not t.hit and i <= 3 then
            local x, y = t.x * UNIT, t.y * UNIT
            local last = shot.dots[i]
            if last == nil or (x - last[1]) ^ 2 + (y - last[2]) ^ 2 >= TRAIL_SPACING ^ 2 then
                addToTrajectory(i, x, y)
                shot.dots[i] = { x, y }
            end
        end
    end
end

-- A shot is over once the world has come to rest after it, or its birds
-- are gone or out of the level, or after a while in any case.
local function shotOver(shot)
    local inPlay = 0
    for _, name in ipairs(shot.birds) do
        local t = objects.world[name]
        if t and not t.frozen then
            inPlay = inPlay + 1
        end
    end
    return (shot.time > 1 and not hasMovingObjects) or shot.time > 8 or (inPlay == 0 and shot.time > 0.5)
end

local function removeLostBirds(shot)
    for _, name in ipairs(shot.birds) do
        local t = objects.world[name]
        if t and t.frozen then
            removeObject(name)
            objects.world[name] = nil
        end
    end
end

-- The bird in flight the camera follows, as a world point; nil when none.
function Sling.focus()
    local shot = Sling.shot
    if not shot then
        return nil
    end
    for _, name in ipairs(shot.birds) do
        local t = objects.world[name]
        if t and not t.frozen then
            return { t.x, t.y }
        end
    end
    return nil
end

local function grabRadius()
    return math.max(1.2, 36 / (Stage.camera.zoom * UNIT))
end

local function handleMouse()
    local s = Stage.sling
    if keyPressed.LBUTTON and cursor.x then
        local wx, wy = Stage.toWorld(cursor.x, cursor.y)
        if Sling.ready and (wx - s.px) ^ 2 + (wy - s.py) ^ 2 <= grabRadius() ^ 2 then
            Sling.drag = { 0, 0 }
            Assets.play("stretch", 0.6, 5)
        elseif Sling.shot then
            Sling.tap()
        end
    end
    if Sling.drag and cursor.x then
        local wx, wy = Stage.toWorld(cursor.x, cursor.y)
        Sling.drag = { limitPull(wx - s.px, wy - s.py) }
    end
    if Sling.drag and keyReleased.LBUTTON then
        Sling.launch(Sling.drag[1], Sling.drag[2])
        Sling.drag = nil
    end
end

local function handleKeys(dt)
    local kb = Sling.kb
    local turn = (keyHold.UP and 1 or 0) - (keyHold.DOWN and 1 or 0)
    local push = (keyHold.RIGHT and 1 or 0) - (keyHold.LEFT and 1 or 0)
    if turn ~= 0 or push ~= 0 then
        kb.active = true
        kb.angle = clamp(kb.angle + turn * 0.9 * dt, -0.6, 1.45)
        kb.power = clamp(kb.power + push * 0.5 * dt, 0.2, 1)
    end
    if keyPressed.SPACE then
        if Sling.ready and not Sling.drag then
            Sling.launch(Sling.pull())
        elseif Sling.shot then
            Sling.tap()
        end
    end
end

-- One frame of the slingshot; input only while the player may aim.
-- Returns true when a shot has just ended.
function Sling.update(dt, input)
    if not Stage.sling then
        return false
    end
    if input then
        handleMouse()
        handleKeys(dt)
    end
    local shot = Sling.shot
    if shot then
        shot.time = shot.time + dt
        followTrails(shot)
        if shotOver(shot) then
            removeLostBirds(shot)
            Sling.shot = nil
            return true
        end
    end
    return false
end

-- The band, from both forks to the held bird, and the bird itself.
local function drawHeldBird(x, y, definition)
    local s = Stage.sling
    local r = kindOf(definition).radius
    local ax, ay = Stage.toScreen(s.px - 0.45, s.py - 0.1)
    local bx, by = Stage.toScreen(s.px + 0.4, s.py - 0.1)
    local hx, hy = Stage.toScreen(x - r * 0.6, y)
    setRenderState(0, 0, 1, 1, 0, 0, 0)
    drawLine2D(bx, by, hx, hy, 4, 70, 40, 20, 255)
    Stage.drawSprite(definition, x, y, r * 2, r * 2, 0)
    setRenderState(0, 0, 1, 1, 0, 0, 0)
    drawLine2D(ax, ay, hx, hy, 4, 90, 50, 25, 255)
end

-- The path a throw with this pull would take, as dots a twentieth of a
-- second apart, up to the ground.
local function drawPath(pullX, pullY)
    local s = Stage.sling
    local vx, vy = velocityOf(pullX, pullY)
    local x0, y0 = s.px + pullX, s.py + pullY
    setRenderState(0, 0, 1, 1, 0, 0, 0)
    local dot = hasSprite("aim_dot")
    for i = 1, 24 do
        local t = i * 0.05
        local x, y = x0 + vx * t, y0 + vy * t + 0.5 * GRAVITY * t * t
        if y > s.ground then
            break
        end
        local sx, sy = Stage.toScreen(x, y)
        local size = 12 - i * 0.25
        if dot then
            res.drawSprite("aim_dot", sx, sy, "VCENTER", "HCENTER", size, size)
        else
            drawRect(1, 1, 1, 0.9, sx - size * 0.3, sy - size * 0.3, sx + size * 0.3, sy + size * 0.3, false)
        end
    end
end

function Sling.drawOver()
    local s = Stage.sling
    if not s or not Sling.ready then
        return
    end
    local px, py = 0, 0
    if Sling.drag or Sling.kb.active then
        px, py = Sling.pull()
        drawPath(px, py)
    end
    drawHeldBird(s.px + px, s.py + py, Sling.ready)
end

-- The birds still to come, in a row on the ground behind the slingshot.
function Sling.drawQueue()
    local s = Stage.sling
    if not s then
        return
    end
    local x = s.x - 1.4
    for _, definition in ipairs(Sling.queue) do
        local r = kindOf(definition).radius
        x = x - r
        Stage.drawSprite(definition, x, s.ground - r, r * 2, r * 2, 0)
        x = x - r - 0.3
    end
end
