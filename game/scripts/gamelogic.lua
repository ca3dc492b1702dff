-- The demo game: the background follows the pointer, Escape quits, and the
-- number of starts is kept in settings (saved by the engine at shutdown).
-- A level is loaded and built at start; Space throws a bird, N goes to the
-- next level.
-- Scripts run in the engine's table; the Lua libraries are reached through _G.
local pairs, math = _G.pairs, _G.math

function updateValues()
    for key, value in pairs(defaultSettings) do
        if settings[key] == nil then
            settings[key] = value
        end
    end
    settings.runs = settings.runs + 1
    print("Tarvenholt demo: start number " .. settings.runs .. "\n")
end

function createStartUpAssets()
    startLevel(1)
end

-- Levels: loadLevel reloads the definitions into blockTable, empties the world
-- and reads the level into loadedObjects; the objects and joints are made here.
local levelNames = { "level1", "level2" }
local currentLevel = 1
local pcall, tostring = _G.pcall, _G.tostring

local function createFromDefinition(entry)
    local d = blockTable.blocks[entry.definition]
    if d == nil then
        print("Unknown definition " .. tostring(entry.definition) .. "\n")
        return
    end
    local material = blockTable.materials[d.material] or {}
    local density = d.static and 0 or (material.density or 1)
    local friction = material.friction or 0.5
    local restitution = material.restitution or 0
    local collide = d.collision ~= false
    local bullet = d.bullet == true
    local z = bullet and 5 or 1
    local name = entry.name
    if d.type == "circle" then
        createCircle(name, entry.definition, entry.x, entry.y, d.radius, density, friction, restitution, collide,
                     bullet, z)
    elseif d.type == "polygon" then
        clearVertices()
        for i = 1, #d.vertices, 2 do
            addVertex(d.vertices[i], d.vertices[i + 1])
        end
        createPolygon(name, entry.definition, entry.x, entry.y, d.width, d.height, density, friction, restitution,
                      collide, bullet, z)
    else
        createBox(name, entry.definition, entry.x, entry.y, d.width, d.height, density, friction, restitution,
                  collide, bullet, z)
    end
    if entry.angle ~= 0 then
        setRotation(name, entry.angle)
    end
    setMaterial(name, material.sound or d.material)
    local t = objects.world[name]
    t.definition = entry.definition
    t.material = d.material
    t.strength = d.strength
    t.defence = d.defence
    t.damageFactors = d.damageFactors
    t.useLegacyCollisionPath = d.useLegacyCollisionPath
    t.startNumber = entry.startNumber
    if d.character then
        setObjectParameter(name, 1, 1)
    end
    if d.wobble then
        setObjectParameter(name, 6, d.wobble)
        setObjectParameter(name, 7, 2)
    end
end

function buildLevel()
    for _, entry in pairs(loadedObjects.world or {}) do
        createFromDefinition(entry)
    end
    createJoints(loadedObjects.joints or {})
end

function startLevel(number)
    currentLevel = number
    objects.world = {}
    objects.joints = {}
    deadBlocks = {}
    scoreTable = { blocks = { score = 0 } }
    local name = levelNames[number]
    local ok, message = pcall(loadLevel, levelPath .. "/" .. name)
    if not ok then
        print("Level " .. name .. " could not be prepared: " .. tostring(message) .. "\n")
        return
    end
    -- A level that did not load leaves the previous loadedObjects.
    if loadedObjects and loadedObjects.filename == name .. ".lua" then
        buildLevel()
        setPhysicsEnabled(true)
    end
end

-- Destroyed objects leave after each physics step.
function removeBlocks()
    for name in pairs(deadBlocks) do
        removeJointsFromObject(name)
        removeObject(name)
        deadBlocks[name] = nil
    end
end

function birdCollision(bird, other, impact, damage)
end

function blockCollision(a, b, impact, damaged, last)
end

-- Space throws the next bird of the level.
local function throwBird()
    for name, t in pairs(objects.world) do
        if t.startNumber and not t.thrown then
            t.thrown = true
            setVelocity(name, 28, -10)
            return
        end
    end
end

function gameResumed()
end

function gamePaused()
end

local elapsed = 0

function update(dt, dt2)
    elapsed = elapsed + dt
    if keyPressed.ESCAPE then
        requestExit()
    end
    if keyPressed.SPACE then
        throwBird()
    end
    if keyPressed.N then
        startLevel(currentLevel % #levelNames + 1)
    end
    local x = cursor.x or 0
    local y = cursor.y or 0
    local w = math.max(screenWidth, 1)
    local h = math.max(screenHeight, 1)
    -- Red and green from the pointer; blue pulses slowly, and a held left
    -- button brightens the whole colour.
    local r = clamp(x / w, 0, 1) * 255
    local g = clamp(y / h, 0, 1) * 255
    local b = 128 + 64 * math.sin(elapsed)
    if touchcount > 0 then
        r, g, b = r + 60, g + 60, b + 60
    end
    setBGColor(r, g, b)
end

function draw()
end
