-- The game: boxes fall onto a floor. Every box that lands scores a point,
-- and the best score is kept in highscores, saved in the per-user folder.
-- Scripts run in the engine's table; the Lua libraries are reached through _G.
local pairs, math, string = _G.pairs, _G.math, _G.string

local UNIT = 20          -- game pixels per world unit
local landed = 0         -- boxes landed in this run
local dropped = 0        -- boxes dropped with Space
local saveBest = false   -- a new best score waits to be saved

-- Called once gamelogic.lua has run; settings and highscores are loaded.
function updateValues()
    highscores.best = highscores.best or 0
end

-- Called at the end of start-up: resources, then the first level.
function createStartUpAssets()
    res.createSpriteSheet("images/sprites.dat")
    res.createBitmapFont("fonts/main.fnt")
    res.useFont("main")
    res.createTextGroupSet("texts/TEXTS_BASIC.dat")
    startLevel("level1")
end

-- A box or a floor from its definition in definitions/blocks_misc.lua.
local function createObject(name, definition, x, y, angle)
    local d = blockTable.blocks[definition]
    local material = blockTable.materials[d.material]
    createBox(name, d.sprite or "", x, y, d.width, d.height, material.density, material.friction,
              material.restitution, true, false, 1)
    if angle ~= 0 then
        setRotation(name, angle)
    end
    objects.world[name].definition = definition
end

function startLevel(name)
    objects.world = {}
    objects.joints = {}
    deadBlocks = {}
    scoreTable = { blocks = { score = 0 } }
    loadLevel(levelPath .. "/" .. name)
    for _, entry in pairs(loadedObjects.world) do
        createObject(entry.name, entry.definition, entry.x, entry.y, entry.angle or 0)
    end
    setPhysicsEnabled(true)
end

-- Called after each physics step: objects whose strength ran out go here.
function removeBlocks()
    for name in pairs(deadBlocks) do
        removeObject(name)
        objects.world[name] = nil
        deadBlocks[name] = nil
    end
end

-- A box that touches anything for the first time has landed.
local function land(name)
    local t = objects.world[name]
    if t and t.definition == "box" and not t.landed then
        t.landed = true
        landed = landed + 1
        if landed > highscores.best then
            highscores.best = landed
            saveBest = true
        end
    end
end

-- Called inside the physics step when two blocks start touching; no objects
-- may be created or removed here.
function blockCollision(a, b, impact, damaged, last)
    land(a)
    land(b)
end

-- Called when a projectile (an object created with bullet = true) hits something.
function birdCollision(projectile, other, impact, damage)
end

-- Called for objects that get up (object parameters 1 and 14) and that
-- select their animation (parameter 13); this game has none.
function setAnimationByName(name, animation)
end

function selectObjectAnimation(name, speed, direction, dt)
end

-- Called with the answers of requestLatestVersionNumber and checkForUpdates.
function latestVersionNumberReceived(version, address)
end

function updateAvailable(available)
end

-- The window lost or got the focus; no frames run in between.
function gamePaused()
end

function gameResumed()
end

function update(dt, dt2)
    if keyPressed.ESCAPE then
        requestExit()
    end
    if keyPressed.SPACE then
        dropped = dropped + 1
        createObject("dropped" .. dropped, "box", 10 + (dropped % 7) * 2, 2, dropped * 0.4)
    end
    if saveBest then
        saveLuaFile("highscores.lua", "highscores", true)
        saveBest = false
    end
    setBGColor(110, 170, 220)
end

-- A sprite w x h game pixels with its centre at (x, y), turned by angle.
local function drawTurned(sprite, x, y, w, h, angle)
    setRenderState(0, 0, 1, 1, angle, w * 0.5, h * 0.5)
    res.drawSprite(sprite, x - w * 0.5, y - h * 0.5, "TOP", "LEFT", w, h)
end

-- drawString of a set that does not exist draws its key: the way to draw a
-- text made here, such as a number.
local function drawText(text, x, y, horizontal)
    res.drawString("literal", text, x, y, "TOP", horizontal)
end

function draw()
    for _, t in pairs(objects.world) do
        local w, h = t.width * UNIT, t.height * UNIT
        if t.sprite ~= "" then
            drawTurned(t.sprite, t.x * UNIT, t.y * UNIT, w, h, t.angle or 0)
        else
            setRenderState(0, 0, 1, 1, 0, 0, 0)
            drawRect(0.35, 0.25, 0.15, 1, t.x * UNIT - w * 0.5, t.y * UNIT - h * 0.5, t.x * UNIT + w * 0.5,
                     t.y * UNIT + h * 0.5, false)
        end
    end
    setRenderState(0, 0, 1, 1, 0, 0, 0)
    drawText(res.getString("TEXTS_BASIC", "SCORE") .. " " .. landed, 10, 10, "LEFT")
    drawText(res.getString("TEXTS_BASIC", "BEST") .. " " .. highscores.best, screenWidth - 10, 10, "RIGHT")
    res.drawString("TEXTS_BASIC", "HELP", screenWidth * 0.5, screenHeight - 30, "TOP", "HCENTER")
end
