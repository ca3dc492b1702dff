-- The demo game: a level is loaded and built at start and drawn by the
-- engine's passes (the theme's sky, parallax layers and ground, the objects,
-- the throw's trail, the particles); Space throws a bird, N goes to the next
-- level, Escape quits, and the number of starts is kept in settings (saved by
-- the engine at shutdown). Levels stand on the line y = 0, the ground's top.
-- Scripts run in the engine's table; the Lua libraries are reached through _G.
local pairs, ipairs, math, table, string = _G.pairs, _G.ipairs, _G.math, _G.table, _G.string
local pcall, tostring, type = _G.pcall, _G.tostring, _G.type

-- Game pixels a world unit.
local UNIT = 20

function updateValues()
    for key, value in pairs(defaultSettings) do
        if settings[key] == nil then
            settings[key] = value
        end
    end
    settings.runs = settings.runs + 1
    print("Tarvenholt demo: start number " .. settings.runs .. "\n")
end

-- Art, font and texts live below the data folder, which is where res looks.
-- A missing piece is reported and the game goes on: objects without sprites
-- are drawn as outlines, and without the font no text is drawn.
local fontReady = false

local function loadAsset(what, load, file)
    local ok, message = pcall(load, file)
    if not ok then
        print("Could not load " .. what .. " " .. file .. ": " .. tostring(message) .. "\n")
    end
    return ok
end

-- Sound. A machine without a sound device cannot make the output: the game
-- says so once and plays on silently. Tracks: 0 music, 1 bird impacts,
-- 2 the rolling loops the engine plays, 3 block impacts, 4 destruction,
-- 5 throws; the engine limits the voices of tracks 1 to 5.
local soundReady = false
local SOUNDS = { "impact", "destroy", "throw", "wood_rolling", "rock_rolling", "light_rolling" }

local function loadSounds()
    local ok, message = pcall(res.createAudioOutput, 2, 16, 44100)
    if not ok then
        print("No sound: " .. tostring(message) .. "\n")
        return
    end
    for _, name in ipairs(SOUNDS) do
        -- Short effects are decoded into memory once; the music streams.
        loadAsset("sound", function(file) res.createAudio(file, name, false) end, "sounds/" .. name .. ".wav")
    end
    loadAsset("music", function(file) res.createAudio(file, "music") end, "sounds/music.mp3")
    soundReady = true
end

local function playSound(name, volume, track)
    if soundReady then
        res.playAudio(name, clamp(volume, 0, 1), false, track)
    end
end

-- The output starts once the window is active; until then, and after a
-- pause, the music is asked for again every frame.
local function keepMusicPlaying()
    if soundReady and not res.isAudioPlaying("music") then
        res.playAudio("music", 0.35, true, 0)
    end
end

function createStartUpAssets()
    loadSounds()
    loadAsset("sprite sheet", res.createSpriteSheet, "images/demo.dat")
    loadAsset("text group set", res.createTextGroupSet, "texts/TEXTS_BASIC.dat")
    fontReady = loadAsset("font", res.createBitmapFont, "fonts/hud.fnt")
    if fontReady then
        res.useFont("hud")
    end
    startLevel(1)
end

-- Object sprites are drawn at this scale of their art.
SPRITE_SCALE = 0.5

-- Levels: loadLevel reloads the definitions into blockTable, empties the world
-- and reads the level into loadedObjects; the objects and joints are made here.
local levelNames = { "level1", "level2" }
local currentLevel = 1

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
    -- The art is drawn at 40 pixels a unit, twice the game's 20.
    setObjectParameter(name, 5, SPRITE_SCALE)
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

-- What the camera frames and what the sky looks like; set when a level is built.
local view = { left = 0, top = -29, right = 51.2, bottom = 3 }
local DEFAULT_SKY = { 120, 190, 235 }
local sky = DEFAULT_SKY
local slingshot = nil
-- Birds thrown so far and the level's allowance (its counts.birds).
local birdsThrown = 0
local birdsAllowed = 0

local function halfSize(t)
    if t.type == "circle" then
        return t.radius or 0.5, t.radius or 0.5
    end
    return (t.width or 1) * 0.5, (t.height or 1) * 0.5
end

-- The camera shows everything but the ground's far ends, with room above the
-- structures for a thrown bird's arc, and rests on the ground's bottom.
local function frameLevel()
    local left, right, top, bottom, groundTop = nil, nil, nil, nil, nil
    slingshot = nil
    for _, t in pairs(objects.world) do
        local hw, hh = halfSize(t)
        if hw < 15 then
            left = math.min(left or t.x - hw, t.x - hw)
            right = math.max(right or t.x + hw, t.x + hw)
        else
            groundTop = math.min(groundTop or t.y - hh, t.y - hh)
        end
        top = math.min(top or t.y - hh, t.y - hh)
        bottom = math.max(bottom or t.y + hh, t.y + hh)
        if t.startNumber == 1 then
            slingshot = { x = t.x, y = t.y, definition = t.definition }
        end
    end
    if left == nil then
        return
    end
    view = { left = left - 3, right = right + 3, top = top - 8, bottom = bottom }
    -- The slingshot stands on the ground behind the first bird.
    if slingshot then
        slingshot.ground = groundTop or bottom
    end
    local theme = blockTable and blockTable.themes and blockTable.themes[loadedObjects.theme or ""]
    local c = theme and theme.skyColor
    sky = c and { c.r, c.g, c.b } or DEFAULT_SKY
end

-- The theme behind and in front of the level, the sun on its sky, and the
-- limits beyond which objects count as out of the level.
function dressLevel()
    local ok, message = pcall(setTheme, loadedObjects.theme or "meadow")
    if not ok then
        print("No theme for this level: " .. tostring(message) .. "\n")
        return
    end
    setPhysicsSimulationScale(1)
    createThemeSprite("sun", "sun", 650, -380, SPRITE_SCALE, SPRITE_SCALE, 0, 0, 0.2, false)
    setLevelLimits(view.left - 15, view.top, view.right + 15, view.bottom)
    flying = nil
end

-- A level is won when its last pig is gone: the world stops, in-game
-- particles give way to sparkles around a banner (menu particles, in window
-- pixels), and the next level follows.
local CLEARED_SECONDS = 3
local clearPending = false
local clearedTime = nil
local sparkleWait = 0

local function anyPigLeft()
    for _, t in pairs(objects.world) do
        if t.material == "pig" then
            return true
        end
    end
    return false
end

local function celebrate()
    setPhysicsEnabled(false)
    clearParticlesNative()
    enableInGameParticlesNative(false)
    setMenuParticlesScale(screenHeight / 768)
    clearedTime = 0
    sparkleWait = 0
end

local function updateCelebration(dt)
    clearedTime = clearedTime + dt
    sparkleWait = sparkleWait - dt
    if sparkleWait <= 0 and clearedTime < CLEARED_SECONDS - 1 then
        particles.addParticles("menu_sparkle", 3, screenWidth * 0.5, screenHeight * 0.45, 360, 50, 0)
        sparkleWait = 0.08
    end
    updateMenuParticlesNative(dt)
    if clearedTime >= CLEARED_SECONDS then
        startLevel(currentLevel % #levelNames + 1)
    end
end

function startLevel(number)
    currentLevel = number
    clearPending = false
    clearedTime = nil
    enableInGameParticlesNative(true)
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
        frameLevel()
        dressLevel()
        birdsThrown = 0
        birdsAllowed = loadedObjects.counts and loadedObjects.counts.birds or 1
    end
end

-- Particle effects (game/definitions/particles.lua), by what the object is
-- made of. In-game particles are game pixels; they fly until their life ends
-- or they fall below the ground's top.
local EFFECTS = { wood = "wood_splinters", glass = "glass_shards", stone = "dust_puffs", pig = "dust_puffs",
                  bird = "feathers" }

-- count particles over the object's area, turned with it.
local function burst(t, count)
    local effect = type(t) == "table" and EFFECTS[t.material or ""]
    if effect and t.x and t.y then
        local hw, hh = halfSize(t)
        particles.addParticles(effect, count, t.x * UNIT, t.y * UNIT, hw * 2 * UNIT, hh * 2 * UNIT, t.angle or 0)
    end
end

-- Destroyed objects leave after each physics step.
function removeBlocks()
    for name, t in pairs(deadBlocks) do
        burst(t, 10)
        -- Pigs and bonus items are worth their definition's score when gone.
        local d = type(t) == "table" and blockTable.blocks[t.definition or ""]
        if d and d.score then
            scoreTable.blocks.score = (scoreTable.blocks.score or 0) + d.score
        end
        playSound("destroy", 0.8, 4)
        removeJointsFromObject(name)
        removeObject(name)
        -- The engine drops its record; the script's table goes here, so
        -- that it is no longer drawn.
        objects.world[name] = nil
        deadBlocks[name] = nil
        -- Physics is switched off between steps, in update.
        if type(t) == "table" and t.material == "pig" and not anyPigLeft() then
            clearPending = true
        end
    end
end

-- The thrown bird leaves a trail of dots until it first hits something,
-- where a puff marks the spot.
flying = nil
local lastDot = nil
local TRAIL_SPACING = 14

local function followThrow()
    local t = flying and objects.world[flying]
    if not t then
        flying = nil
        return
    end
    local x, y = t.x * UNIT, t.y * UNIT
    if lastDot == nil or (x - lastDot[1]) ^ 2 + (y - lastDot[2]) ^ 2 >= TRAIL_SPACING ^ 2 then
        addToTrajectory(1, x, y)
        lastDot = { x, y }
    end
end

-- Impacts of about 4 (a bird at full speed) sound at full volume; blocks
-- merely settling against each other stay quiet, and so do their particles.
local HARD_IMPACT = 1.5

function birdCollision(bird, other, impact, damage)
    playSound("impact", impact / 4, 1)
    local t = objects.world[bird]
    if bird == flying and t then
        addPuffToTrajectory(1, t.x * UNIT, t.y * UNIT)
        flying = nil
    end
    if impact > HARD_IMPACT and t and t.thrown then
        burst(t, math.min(impact * 2, 10))
        burst(objects.world[other], math.min(impact * 2, 8))
    end
end

function blockCollision(a, b, impact, damaged, last)
    if impact > 0.5 then
        playSound("impact", impact / 8, 3)
    end
    if impact > HARD_IMPACT then
        burst(objects.world[a], math.min(impact, 6))
        burst(objects.world[b], math.min(impact, 6))
    end
end

-- Space throws the next bird of the level: one the level placed, or, while
-- the level's bird count lasts, a new one at the first bird's start.
local function throwBird()
    local waiting = nil
    for name, t in pairs(objects.world) do
        if t.startNumber and not t.thrown then
            waiting = name
            break
        end
    end
    if waiting == nil and slingshot and birdsThrown < birdsAllowed then
        waiting = "bird" .. (birdsThrown + 1) .. "_" .. currentLevel
        if objects.world[waiting] then
            return
        end
        createFromDefinition({ name = waiting, definition = slingshot.definition, x = slingshot.x,
                               y = slingshot.y, angle = 0, startNumber = birdsThrown + 1 })
    end
    if waiting and objects.world[waiting] then
        objects.world[waiting].thrown = true
        birdsThrown = birdsThrown + 1
        setVelocity(waiting, 28, -10)
        local t = objects.world[waiting]
        if slingshot then
            -- Dust kicked up at the slingshot's foot, a few feathers at the bird.
            particles.addParticles("dust_puffs", 4, slingshot.x * UNIT, slingshot.ground * UNIT - 8, 40, 10, 0)
        end
        burst(t, 3)
        startNewTrajectory()
        flying = waiting
        lastDot = nil
        playSound("throw", 0.7, 5)
    end
end

function gameResumed()
end

function gamePaused()
end

function update(dt, dt2)
    keepMusicPlaying()
    if clearPending then
        clearPending = false
        celebrate()
    end
    if clearedTime then
        updateCelebration(dt)
    end
    if keyPressed.ESCAPE then
        requestExit()
    end
    if keyPressed.SPACE and not clearedTime then
        throwBird()
    end
    if keyPressed.N then
        startLevel(currentLevel % #levelNames + 1)
    end
    followThrow()
    rotateThemeSprites(dt)
    setBGColor(sky[1], sky[2], sky[3])
end

-- Drawing. The engine draws the theme, the objects and the trail in game
-- pixels (20 a world unit) through the view set here: the camera's top-left
-- corner and its zoom.
local camera = { x = 0, y = 0, zoom = 1 }
-- drawString of a set that does not exist draws its key: the way to draw a
-- text made here, such as a score.
local LITERAL = "literal"

local function updateCamera()
    local w = (view.right - view.left) * UNIT
    local h = (view.bottom - view.top) * UNIT
    local zoom = math.min(screenWidth / w, screenHeight / h)
    camera.zoom = zoom
    -- Centred across, resting on the bottom of the view.
    camera.x = (view.left + view.right) * 0.5 * UNIT - screenWidth * 0.5 / zoom
    camera.y = view.bottom * UNIT - screenHeight / zoom
    setTopLeft(camera.x, camera.y)
    setWorldScale(zoom)
end

-- Game pixels to window pixels.
local function toScreen(x, y)
    return (x - camera.x) * camera.zoom, (y - camera.y) * camera.zoom
end

-- A sprite w x h game pixels with its centre at (cx, cy), turned by angle.
local function drawTurned(sprite, cx, cy, w, h, angle)
    setRenderState(-camera.x, -camera.y, camera.zoom, camera.zoom, angle, w * 0.5, h * 0.5)
    res.drawSprite(sprite, cx - w * 0.5, cy - h * 0.5, "TOP", "LEFT", w, h)
end

-- An object the sheet has no sprite for: its outline, turned with it.
local function drawOutline(t)
    local hw, hh = halfSize(t)
    hw, hh = hw * UNIT, hh * UNIT
    local cx, cy = t.x * UNIT, t.y * UNIT
    setRenderState(0, 0, 1, 1, 0, 0, 0)
    local c, s = math.cos(t.angle or 0), math.sin(t.angle or 0)
    local points = {}
    if t.type == "circle" then
        for i = 0, 15 do
            local a = i * math.pi / 8
            points[#points + 1] = { hw * math.cos(a), hw * math.sin(a) }
        end
    else
        points = { { -hw, -hh }, { hw, -hh }, { hw, hh }, { -hw, hh } }
    end
    local screen = {}
    for i, p in ipairs(points) do
        local x, y = toScreen(cx + p[1] * c - p[2] * s, cy + p[1] * s + p[2] * c)
        screen[i] = { x, y }
    end
    for i, p in ipairs(screen) do
        local q = screen[i % #screen + 1]
        drawLine2D(p[1], p[2], q[1], q[2], 2, 40, 40, 40, 255)
    end
end

-- The engine leaves out the ground, which the theme's foreground shows.
local function drawOutlines()
    for name, t in pairs(objects.world) do
        if name ~= "ground" and t.x and t.y and res.getSpriteBounds(t.sprite or "") == 0 then
            drawOutline(t)
        end
    end
end

-- Joints as a dark bar between their anchors, with a pin at each anchor and
-- an arm to a body that hangs away from its anchor; timed links hold nothing
-- and are not shown.
local function drawArm(name, ax, ay)
    local t = objects.world[name]
    if t and (t.x - ax) ^ 2 + (t.y - ay) ^ 2 > 0.75 ^ 2 then
        local x1, y1 = toScreen(ax * UNIT, ay * UNIT)
        local x2, y2 = toScreen(t.x * UNIT, t.y * UNIT)
        drawLine2D(x1, y1, x2, y2, 3, 60, 45, 30, 255)
    end
end

local function drawJoints()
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
            local ax, ay = toScreen(x1 * UNIT, y1 * UNIT)
            local bx, by = toScreen(x2 * UNIT, y2 * UNIT)
            drawLine2D(ax, ay, bx, by, 3, 60, 45, 30, 255)
            drawRect(0.2, 0.15, 0.1, 1, ax - 3, ay - 3, ax + 3, ay + 3, true)
            drawRect(0.2, 0.15, 0.1, 1, bx - 3, by - 3, bx + 3, by + 3, true)
        end
    end
end

local function text(key)
    return res.getString("TEXTS_BASIC", key)
end

local function drawHud()
    drawRect(0, 0, 0, 0.4, 0, 0, screenWidth, 34, false)
    if not fontReady then
        return
    end
    setRenderState(0, 0, 1, 1, 0, 0, 0)
    local title = text("LEVEL") .. " " .. currentLevel .. ": " .. text("LEVEL_TITLE_" .. currentLevel)
    res.drawString(LITERAL, title, 12, 17, "VCENTER", "LEFT")
    local score = text("BIRDS") .. " " .. math.max(birdsAllowed - birdsThrown, 0) .. "    " .. text("SCORE") .. " " ..
                  string.format("%d", math.floor((scoreTable.blocks.score or 0) + 0.5))
    res.drawString(LITERAL, score, screenWidth - 12, 17, "VCENTER", "RIGHT")
    res.drawString("TEXTS_BASIC", "HELP", screenWidth * 0.5, screenHeight - 10, "BOTTOM", "HCENTER")
end

-- The level-cleared banner across the middle, with its sparkles over it.
local function drawBanner()
    local y = screenHeight * 0.45
    drawRect(0, 0, 0, 0.45, 0, y - 40, screenWidth, y + 40, false)
    setRenderState(0, 0, 1, 1, 0, 0, 0)
    if fontReady then
        res.drawString("TEXTS_BASIC", "LEVEL_CLEARED", screenWidth * 0.5, y, "VCENTER", "HCENTER")
    end
    drawMenuParticlesNative()
end

function draw()
    updateCamera()
    drawBackgroundNative()
    if slingshot then
        local w, h = 1.5 * UNIT, 4 * UNIT
        drawTurned("slingshot", (slingshot.x - 0.3) * UNIT, slingshot.ground * UNIT - h * 0.5 + 6, w, h, 0)
    end
    drawGameNative()
    drawOutlines()
    drawJoints()
    drawForegroundNative()
    drawHud()
    if clearedTime then
        drawBanner()
    end
end
