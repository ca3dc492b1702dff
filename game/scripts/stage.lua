-- The level on stage: loading and building it from its file, the theme
-- behind it, the camera and the parts of the world the engine does not
-- draw itself (outlines of objects without art, joints, the slingshot).
-- Levels stand on the line y = 0, the ground's top.
_G.setfenv(1, gamelua)
local pairs, ipairs, math, pcall, tostring = _G.pairs, _G.ipairs, _G.math, _G.pcall, _G.tostring

Stage = {
    -- What the camera frames at rest, in world units.
    view = { left = 0, top = -29, right = 51.2, bottom = 3 },
    sky = { 120, 190, 235 },
    -- Where the birds are thrown from: x, the ground's top, the pocket.
    sling = nil,
    -- Birds of the level in throwing order (their definitions).
    birds = {},
    camera = { x = 0, y = 0, zoom = 1, cx = nil, user = 1 },
    loaded = nil,
}

function Stage.halfSize(t)
    if t.type == "circle" then
        return t.radius or 0.5, t.radius or 0.5
    end
    return (t.width or 1) * 0.5, (t.height or 1) * 0.5
end

-- An object of a definition, as the level or the game asks for it.
function Stage.create(entry)
    local d = blockTable.blocks[entry.definition]
    if d == nil then
        print("Unknown definition " .. tostring(entry.definition) .. "\n")
        return nil
    end
    local material = blockTable.materials[d.material] or {}
    local density = d.static and 0 or (material.density or 1)
    local friction, restitution = material.friction or 0.5, material.restitution or 0
    local collide, bullet = d.collision ~= false, d.bullet == true
    local name = entry.name
    if d.type == "circle" then
        createCircle(name, entry.definition, entry.x, entry.y, d.radius, density, friction, restitution, collide,
                     bullet, bullet and 5 or 1)
    elseif d.type == "polygon" then
        clearVertices()
        for i = 1, #d.vertices, 2 do
            addVertex(d.vertices[i], d.vertices[i + 1])
        end
        createPolygon(name, entry.definition, entry.x, entry.y, d.width, d.height, density, friction, restitution,
                      collide, bullet, 1)
    else
        createBox(name, entry.definition, entry.x, entry.y, d.width, d.height, density, friction, restitution,
                  collide, bullet, 1)
    end
    if (entry.angle or 0) ~= 0 then
        setRotation(name, entry.angle)
    end
    setMaterial(name, material.sound or d.material)
    setObjectParameter(name, 5, SPRITE_SCALE)
    local t = objects.world[name]
    t.definition, t.material, t.strength, t.defence = entry.definition, d.material, d.strength, d.defence
    t.damageFactors, t.useLegacyCollisionPath = d.damageFactors, d.useLegacyCollisionPath
    if d.character then
        setObjectParameter(name, 1, 1)
    end
    if d.wobble then
        setObjectParameter(name, 6, d.wobble)
        setObjectParameter(name, 7, 2)
    end
    return t
end

-- The level's birds are not built: they wait in the queue, and the first one
-- marks where the slingshot stands.
local function build()
    -- Objects are made in the order of their names: Box2D resolves contacts
    -- in the order bodies were made, so an order that followed the table's
    -- hashing would play a level differently under another interpreter.
    local world = loadedObjects.world or {}
    local names = {}
    for name in pairs(world) do
        names[#names + 1] = name
    end
    _G.table.sort(names, function(a, b) return _G.tostring(a) < _G.tostring(b) end)
    local birds = {}
    for _, name in ipairs(names) do
        local entry = world[name]
        if entry.startNumber then
            birds[#birds + 1] = entry
        else
            Stage.create(entry)
        end
    end
    _G.table.sort(birds, function(a, b) return a.startNumber < b.startNumber end)
    Stage.birds = {}
    for i, entry in ipairs(birds) do
        Stage.birds[i] = entry.definition
    end
    createJoints(loadedObjects.joints or {})
    return birds[1]
end

-- The camera shows everything but the ground's far ends, with room above
-- for a thrown bird's arc, and rests on the ground's bottom.
local function frame(first)
    local left, right, top, bottom, groundTop = nil, nil, nil, nil, nil
    for _, t in pairs(objects.world) do
        local hw, hh = Stage.halfSize(t)
        if hw < 15 then
            left = math.min(left or t.x - hw, t.x - hw)
            right = math.max(right or t.x + hw, t.x + hw)
        else
            groundTop = math.min(groundTop or t.y - hh, t.y - hh)
        end
        top = math.min(top or t.y - hh, t.y - hh)
        bottom = math.max(bottom or t.y + hh, t.y + hh)
    end
    if first then
        left = math.min(left or first.x, first.x - 3)
        right = math.max(right or first.x, first.x)
        top = math.min(top or first.y, first.y - 4)
    end
    if left == nil then
        return
    end
    Stage.view = { left = left - 3, right = right + 3, top = top - 8, bottom = bottom or 2 }
    Stage.sling = nil
    if first then
        local ground = groundTop or 0
        Stage.sling = { x = first.x, ground = ground, px = first.x, py = ground - 3.3 }
    end
end

local function dress()
    local themes = blockTable.themes or {}
    local theme = loadedObjects.theme or "meadow"
    if themes[theme] == nil then
        theme = "meadow"
    end
    local c = themes[theme] and themes[theme].skyColor
    Stage.sky = c and { c.r, c.g, c.b } or { 120, 190, 235 }
    local ok, message = pcall(setTheme, theme)
    if not ok then
        print("No theme for this level: " .. tostring(message) .. "\n")
        return
    end
    setPhysicsSimulationScale(1)
    if hasSprite("sun") then
        createThemeSprite("sun", "sun", 650, -380, SPRITE_SCALE, SPRITE_SCALE, 0, 0, 0.2, false)
    end
    local v = Stage.view
    setLevelLimits(v.left - 15, v.top, v.right + 15, v.bottom)
end

-- Loads and builds the level; false when it could not be loaded (the
-- message is printed and the previous world stays).
function Stage.load(name)
    objects.world = {}
    objects.joints = {}
    deadBlocks = {}
    scoreTable = { blocks = { score = 0 } }
    local ok, message = pcall(loadLevel, levelPath .. "/" .. name)
    if not ok or not loadedObjects or loadedObjects.filename ~= name .. ".lua" then
        print("Level " .. name .. " could not be prepared: " .. tostring(message) .. "\n")
        Stage.loaded = nil
        return false
    end
    local first = build()
    frame(first)
    dress()
    setPhysicsEnabled(true)
    Stage.loaded = name
    Stage.camera.user = 1
    Stage.camera.cx = nil
    return true
end

function Stage.pigsLeft()
    local n = 0
    for _, t in pairs(objects.world) do
        if t.material == "pig" then
            n = n + 1
        end
    end
    return n
end

-- Camera. The view at rest fits the level; the wheel zooms by a factor
-- within limits, and a bird in flight is followed, a little closer.
local ZOOM_MIN, ZOOM_MAX = 0.7, 1.8

function Stage.zoomBy(notches)
    local c = Stage.camera
    c.user = clamp(c.user * (1.1 ^ notches), ZOOM_MIN, ZOOM_MAX)
end

-- focus: a world point to keep in sight, or nil for the view at rest.
function Stage.updateCamera(dt, focus)
    local v, c = Stage.view, Stage.camera
    local w, h = (v.right - v.left) * UNIT, (v.bottom - v.top) * UNIT
    local fit = math.min(screenWidth / w, screenHeight / h)
    local want = fit * (focus and math.max(c.user, 1.3) or c.user)
    local restX = (v.left + v.right) * 0.5 * UNIT
    local targetX = restX
    local visibleW = screenWidth / want
    if focus and visibleW < w then
        targetX = clamp(focus[1] * UNIT, v.left * UNIT + visibleW * 0.5, v.right * UNIT - visibleW * 0.5)
    elseif visibleW < w and c.user > 1 then
        -- Zoomed in at rest: the slingshot's side, where the player aims.
        targetX = v.left * UNIT + visibleW * 0.5
    end
    local k = dt > 0 and (1 - math.exp(-4 * dt)) or 1
    if c.cx == nil then
        c.cx, c.z = targetX, want
    end
    c.cx = c.cx + (targetX - c.cx) * k
    c.z = c.z + (want - c.z) * k
    c.zoom = c.z
    c.x = c.cx - screenWidth * 0.5 / c.zoom
    c.y = v.bottom * UNIT - screenHeight / c.zoom
    if focus then
        -- A bird high above the view stays in sight.
        c.y = math.min(c.y, focus[2] * UNIT - screenHeight * 0.2 / c.zoom)
    end
    setTopLeft(c.x, c.y)
    setWorldScale(c.zoom)
end

-- World units to window pixels and back.
function Stage.toScreen(x, y)
    local c = Stage.camera
    return (x * UNIT - c.x) * c.zoom, (y * UNIT - c.y) * c.zoom
end

function Stage.toWorld(sx, sy)
    local c = Stage.camera
    return (sx / c.zoom + c.x) / UNIT, (sy / c.zoom + c.y) / UNIT
end

-- A sprite w x h world units with its centre at (x, y), turned by angle.
function Stage.drawSprite(sprite, x, y, w, h, angle)
    local c = Stage.camera
    local pw, ph = w * UNIT, h * UNIT
    if not hasSprite(sprite) then
        local sx, sy = Stage.toScreen(x, y)
        local hw, hh = pw * 0.5 * c.zoom, ph * 0.5 * c.zoom
        drawRect(0.2, 0.2, 0.2, 1, sx - hw, sy - hh, sx + hw, sy + hh, false)
        return
    end
    setRenderState(-c.x, -c.y, c.zoom, c.zoom, angle or 0, pw * 0.5, ph * 0.5)
    res.drawSprite(sprite, x * UNIT - pw * 0.5, y * UNIT - ph * 0.5, "TOP", "LEFT", pw, ph)
end

local function drawOutline(t)
    local hw, hh = Stage.halfSize(t)
    local cs, sn = math.cos(t.angle or 0), math.sin(t.angle or 0)
    local points = {}
    if t.type == "circle" then
        for i = 0, 15 do
            local a = i * math.pi / 8
            points[#points + 1] = { hw * math.cos(a), hw * math.sin(a) }
        end
    else
        points = { { -hw, -hh }, { hw, -hh }, { hw, hh }, { -hw, hh } }
    end
    setRenderState(0, 0, 1, 1, 0, 0, 0)
    local screen = {}
    for i, p in ipairs(points) do
        local x, y = Stage.toScreen(t.x + p[1] * cs - p[2] * sn, t.y + p[1] * sn + p[2] * cs)
        screen[i] = { x, y }
    end
    for i, p in ipairs(screen) do
        local q = screen[i % #screen + 1]
        drawLine2D(p[1], p[2], q[1], q[2], 2, 40, 40, 40, 255)
    end
end

-- The engine leaves out the ground, which the theme's foreground shows.
function Stage.drawOutlines()
    for name, t in pairs(objects.world) do
        if name ~= "ground" and t.x and t.y and not hasSprite(t.sprite or "") then
            drawOutline(t)
        end
    end
end

local function drawArm(name, ax, ay)
    local t = objects.world[name]
    if t and (t.x - ax) ^ 2 + (t.y - ay) ^ 2 > 0.75 ^ 2 then
        local x1, y1 = Stage.toScreen(ax, ay)
        local x2, y2 = Stage.toScreen(t.x, t.y)
        drawLine2D(x1, y1, x2, y2, 3, 60, 45, 30, 255)
    end
end

-- Joints: a dark bar between their anchors, a pin at each, and an arm to a
-- body that hangs away from its anchor; timed links hold nothing.
function Stage.drawJoints()
    setRenderState(0, 0, 1, 1, 0, 0, 0)
    for _, j in pairs(objects.joints or {}) do
        if j.type ~= 5 and j.x1 and j.x2 then
            local x1, y1, x2, y2 = j.x1, j.y1, j.x2, j.y2
            if j.coordType == 2 then
                x1, y1 = getWorldPoint(j.end1, x1, y1)
                x2, y2 = getWorldPoint(j.end2, x2, y2)
            end
            drawArm(j.end1, x1, y1)
            drawArm(j.end2, x2, y2)
            local ax, ay = Stage.toScreen(x1, y1)
            local bx, by = Stage.toScreen(x2, y2)
            drawLine2D(ax, ay, bx, by, 3, 60, 45, 30, 255)
            drawRect(0.2, 0.15, 0.1, 1, ax - 3, ay - 3, ax + 3, ay + 3, true)
            drawRect(0.2, 0.15, 0.1, 1, bx - 3, by - 3, bx + 3, by + 3, true)
        end
    end
end

function Stage.drawSlingshot()
    local s = Stage.sling
    if s then
        Stage.drawSprite("slingshot", s.x - 0.3, s.ground - 2 + 0.3, 1.5, 4, 0)
    end
end

-- Everything of the world, back to front; over: drawn between the objects
-- and the foreground (the sling's band and the bird in it).
function Stage.draw(over)
    drawBackgroundNative()
    Stage.drawSlingshot()
    drawGameNative()
    Stage.drawOutlines()
    Stage.drawJoints()
    if over then
        over()
    end
    drawForegroundNative()
end
