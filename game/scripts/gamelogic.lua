-- The demo game's flow: the engine's callbacks, the screens the player moves
-- between (title, level select, a level in play, pause, settings, result)
-- and what each of their actions does. The parts it uses are loaded by
-- loadlist.lua: Ui, Assets, Progress, Stage, Sling, Rules, Screens.
-- Scripts run in the engine's table; the Lua libraries are reached through _G.
local math, pcall, tostring, string = _G.math, _G.pcall, _G.tostring, _G.string

Game = { screen = "title", level = 1, action = nil, back = "title", result = nil, started = false }

function updateValues()
    for key, value in _G.pairs(defaultSettings) do
        if settings[key] == nil then
            settings[key] = value
        end
    end
    settings.runs = settings.runs + 1
    if _G.type(highscores.levels) ~= "table" then
        highscores.levels = {}
    end
    print("Tarvenholt demo: start number " .. settings.runs .. "\n")
end

-- The language, window mode and volumes saved last time. The engine sets
-- its own start-up language after createStartUpAssets, so this waits for
-- the first frame.
local function applySettings()
    Game.useLanguage(settings.language)
    if settings.fullscreen then
        setFullScreenMode(true)
    end
    Assets.applyVolumes()
end

function Game.useLanguage(language)
    local ok, message = pcall(res.loadLocale, "TEXTS_BASIC", language)
    if ok then
        res.useLocale(language)
        settings.language = language
    else
        print("No texts in " .. tostring(language) .. ": " .. tostring(message) .. "\n")
    end
end

-- The title and the level select show the first level behind them, still.
local function backdrop()
    if Stage.loaded == nil and Stage.load(Progress.name(1)) then
        Sling.reset()
    end
    setPhysicsEnabled(false)
    enableInGameParticlesNative(false)
    setMenuParticlesScale(screenHeight / 768)
end

function Game.show(screen)
    if screen == "title" or screen == "levels" then
        if Game.screen ~= "title" and Game.screen ~= "levels" then
            Stage.loaded = nil
        end
        backdrop()
    end
    Game.screen = screen
end

function Game.startLevel(number)
    clearParticlesNative()
    if not Stage.load(Progress.name(number)) then
        Game.show("levels")
        return
    end
    Game.level = number
    Game.announce = true
    Sling.reset()
    Rules.start()
    enableInGameParticlesNative(true)
    Game.screen = "play"
end

-- The first open level not won yet, else the last open one.
local function levelToPlay()
    local last = 1
    for n = 1, LEVEL_COUNT do
        if Progress.isOpen(n) then
            last = n
            if not Progress.best(n) then
                return n
            end
        end
    end
    return last
end

function Game.finish(outcome)
    local won = outcome == "won"
    local bonus = won and Sling.birdsLeft() * BIRD_BONUS or 0
    local score = Rules.score() + bonus
    local r = { level = Game.level, won = won, score = score, shown = 0, stars = 0, newBest = false }
    if won then
        r.newBest = Progress.recordWin(Game.level, score)
    else
        Progress.save()
    end
    print("Level " .. Progress.name(Game.level) .. " " .. outcome .. " with score " .. score .. "\n")
    Assets.play(won and "win" or "lose", 0.9, 5)
    setPhysicsEnabled(false)
    clearParticlesNative()
    enableInGameParticlesNative(false)
    setMenuParticlesScale(screenHeight / 768)
    Game.result = r
    Game.screen = "result"
end

local ACTIONS = {
    play = function() Game.startLevel(levelToPlay()) end,
    levels = function() Game.show("levels") end,
    title = function() Game.show("title") end,
    quit = function() requestExit() end,
    settings = function()
        Game.back = Game.screen
        Game.screen = "settings"
    end,
    back = function()
        pcall(saveLuaFile, "settings.lua", "settings", true)
        Game.screen = Game.back
    end,
    fullscreen = function()
        settings.fullscreen = not settings.fullscreen
        setFullScreenMode(settings.fullscreen)
    end,
    language = function() Game.useLanguage(Screens.nextLanguage()) end,
    pause = function()
        setPhysicsEnabled(false)
        Game.screen = "pause"
    end,
    resume = function()
        setPhysicsEnabled(true)
        Game.screen = "play"
    end,
    restart = function() Game.startLevel(Game.level) end,
    retry = function() Game.startLevel(Game.level) end,
    next = function() Game.startLevel(math.min(Game.level + 1, LEVEL_COUNT)) end,
}

local function carryOut(action)
    if _G.type(action) == "number" then
        Game.startLevel(action)
    elseif ACTIONS[action] then
        ACTIONS[action]()
    end
end

local function updatePlay(dt)
    local aiming = not Screens.overHud(Ui.pressX, Ui.pressY)
    if Sling.update(dt, aiming) and Stage.pigsLeft() > 0 then
        Sling.loadNext()
    end
    Rules.updatePopups(dt)
    local outcome = Rules.judge(dt, Sling.shot ~= nil, Sling.birdsLeft())
    if outcome then
        Game.finish(outcome)
    end
end

local function updateResult(dt)
    local r = Game.result
    local before = Progress.stars(r.level, r.shown)
    r.shown = math.min(r.score, r.shown + math.max(r.score / 1.5, 5000) * dt)
    if r.won and Progress.stars(r.level, r.shown) > before then
        Assets.play("star", 0.9, 5)
        particles.addParticles("menu_sparkle", 8, screenWidth * 0.5, screenHeight * 0.5 - 70, 200, 40, 0)
    end
    updateMenuParticlesNative(dt)
end

function update(dt, dt2)
    Ui.beginFrame()
    if not Game.started then
        Game.started = true
        applySettings()
    end
    carryOut(Game.action)
    Game.action = nil
    local screen = Game.screen
    if screen == "play" then
        Assets.wantMusic("music_level")
        updatePlay(dt)
    elseif screen == "result" then
        updateResult(dt)
    elseif screen == "title" or screen == "levels" or (screen == "settings" and Game.back == "title") then
        Assets.wantMusic("music_menu")
        Screens.updateMenuParticles(dt)
    end
    if cursor.wheelTriggered and screen == "play" then
        Stage.zoomBy(cursor.wheel or 0)
    end
    rotateThemeSprites(dt)
    setBGColor(Stage.sky[1], Stage.sky[2], Stage.sky[3])
    Game.dt = dt
end

function gameResumed()
end

-- A player who leaves the window in the middle of a level finds it paused.
function gamePaused()
    if Game.screen == "play" then
        Game.action = "pause"
    end
end

function removeBlocks()
    Rules.removeBlocks()
end

function birdCollision(bird, other, impact, damage)
    Rules.birdCollision(bird, other, impact)
end

function blockCollision(a, b, impact, damaged, last)
    Rules.blockCollision(a, b, impact)
end

local SCREENS = {
    title = function() return Screens.title() end,
    levels = function() return Screens.levels() end,
    pause = function() return Screens.pause() end,
    result = function() return Screens.result(Game.result) end,
    play = function()
        return Screens.hud(Game.level, Sling.birdsLeft(), Rules.score())
    end,
}

function draw()
    local screen = Game.screen
    local playing = screen == "play" or screen == "pause" or (screen == "settings" and Game.back == "pause")
    Stage.updateCamera(Game.dt or 0, screen == "play" and Sling.focus() or nil)
    if Game.announce and Stage.sling then
        -- For the debug output: where a player grabs the bird on this screen.
        local x, y = Stage.toScreen(Stage.sling.px, Stage.sling.py)
        print(string.format("Level %s ready, the sling's pocket at %d %d, %.3f pixels a unit\n", Stage.loaded, x, y,
                            Stage.camera.zoom * UNIT))
        Game.announce = false
    end
    Stage.draw(function()
        if playing or screen == "result" then
            Rules.drawPopups()
        end
        Sling.drawOver()
        Sling.drawQueue()
    end)
    if playing and screen ~= "play" then
        Screens.hud(Game.level, Sling.birdsLeft(), Rules.score())
    end
    local action
    if screen == "settings" then
        action = Screens.settings()
    else
        action = SCREENS[screen]()
    end
    if action then
        Game.action = action
    end
    Ui.endFrame()
end

function createStartUpAssets()
    -- Every level in a new physics world: a throw does the same each time.
    setGameParameters({ deterministicPhysics = true })
    Assets.loadAll()
    objects.world = {}
    objects.joints = {}
    Game.show("title")
end
