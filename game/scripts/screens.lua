-- The screens around the levels: title, level select, the bar over a level
-- in play, pause, settings and the result. Each draws itself and returns the
-- action the player chose (a click, or a key: Return for the first choice,
-- Escape to go back); gamelogic.lua carries the actions out in its update.
_G.setfenv(1, gamelua)
local math, string = _G.math, _G.string

Screens = {}

local function centre()
    return screenWidth * 0.5, screenHeight * 0.5
end

-- Feathers drifting down over the menus, in window pixels.
local featherWait = 0

function Screens.updateMenuParticles(dt)
    featherWait = featherWait - dt
    if featherWait <= 0 then
        particles.addParticles("menu_feathers", 1, math.random() * screenWidth, -20, 40, 10, 0)
        featherWait = 0.35
    end
    updateMenuParticlesNative(dt)
end

local function title(key, y)
    Ui.label(text(key), screenWidth * 0.5, y, "title")
end

function Screens.title()
    local cx, cy = centre()
    Ui.dim(0.25)
    drawMenuParticlesNative()
    setRenderState(0, 0, 1, 1, 0, 0, 0)
    if hasSprite("title_logo") then
        res.drawSprite("title_logo", cx, cy - 200, "VCENTER", "HCENTER", 640, 160)
    else
        Ui.label(text("GAME_NAME"), cx, cy - 200, "title")
    end
    local action = nil
    if Ui.button("PLAY", cx, cy - 70) then action = "play" end
    if Ui.button("LEVELS", cx, cy + 10) then action = "levels" end
    if Ui.button("SETTINGS", cx, cy + 90) then action = "settings" end
    if Ui.button("QUIT", cx, cy + 170) then action = "quit" end
    if keyPressed.RETURN or keyPressed.SPACE then action = "play" end
    if keyPressed.ESCAPE then action = "quit" end
    return action
end

-- Where tile n of the level select sits: a row for each theme.
function Screens.tilePosition(n)
    local cx, cy = centre()
    local row = math.floor((n - 1) / LEVELS_PER_THEME)
    local col = (n - 1) % LEVELS_PER_THEME
    return cx + (col - (LEVELS_PER_THEME - 1) * 0.5) * 136, cy - 60 + row * 200
end

local function tile(n)
    local x, y = Screens.tilePosition(n)
    local open = Progress.isOpen(n)
    Ui.box(open and "ui_tile" or "ui_tile_locked", x - 56, y - 56, x + 56, y + 56, open and 0.95 or 0.5,
           open and 0.8 or 0.5, open and 0.45 or 0.5, 1)
    if not open then
        return false
    end
    Ui.label(string.format("%d", n), x, y - 24, "title")
    local best = Progress.best(n)
    Ui.stars(Progress.stars(n, best), x, y + 12, true)
    if best then
        Ui.label(Ui.formatScore(best), x, y + 40)
    end
    return Ui.clicked(x - 56, y - 56, x + 56, y + 56)
end

function Screens.levels()
    local cx = screenWidth * 0.5
    Ui.dim(0.35)
    drawMenuParticlesNative()
    title("CHOOSE_LEVEL", 50)
    local action = nil
    for n = 1, LEVEL_COUNT do
        if n % LEVELS_PER_THEME == 1 then
            local _, y = Screens.tilePosition(n)
            Ui.label(text(Progress.themeKey(n)), cx, y - 82)
        end
        if tile(n) then
            Assets.play("click", 0.7, 5)
            action = n
        end
    end
    if Ui.iconButton("icon_back", 60, screenHeight - 60) or keyPressed.ESCAPE then
        action = "title"
    end
    return action
end

-- The bar over a level in play: its name, birds left, score, pause button.
function Screens.hud(number, birdsLeft, score)
    drawRect(0, 0, 0, 0.4, 0, 0, screenWidth, 34, false)
    Ui.text(text("LEVEL") .. " " .. number .. ": " .. text("LEVEL_TITLE_" .. number), 12, 17, "LEFT")
    Ui.text(text("BIRDS") .. " " .. birdsLeft .. "    " .. text("SCORE") .. " " .. Ui.formatScore(score),
            screenWidth - 100, 17, "RIGHT")
    local action = nil
    if Ui.iconButton("icon_pause", screenWidth - 50, 60) or keyPressed.ESCAPE then
        action = "pause"
    end
    return action
end

-- Whether the pointer is over the pause button, where a press does not aim.
function Screens.overHud(x, y)
    return x ~= nil and x > screenWidth - 100 and y < 110
end

function Screens.pause()
    local cx, cy = centre()
    Ui.dim(0.4)
    Ui.panel(cx, cy, 520, 400)
    title("PAUSED", cy - 150)
    local action = nil
    if Ui.button("RESUME", cx, cy - 75) or keyPressed.ESCAPE or keyPressed.RETURN then action = "resume" end
    if Ui.button("RESTART", cx, cy + 0) then action = "restart" end
    if Ui.button("LEVELS", cx, cy + 75) then action = "levels" end
    if Ui.button("SETTINGS", cx, cy + 150) then action = "settings" end
    return action
end

local LANGUAGES = { "en_EN", "de_DE" }

function Screens.settings()
    local cx, cy = centre()
    Ui.dim(0.4)
    Ui.panel(cx, cy, 560, 440)
    title("SETTINGS", cy - 170)
    local lx, vx = cx - 240, cx + 100
    Ui.text(text("MASTER_VOLUME"), lx, cy - 100, "LEFT")
    local loudness = Assets.loudnessOf(settings.volume or 1)
    local moved = Ui.slider("volume", loudness, vx, cy - 100)
    local volume = moved == loudness and settings.volume or Assets.volumeOf(moved)
    Ui.text(text("MUSIC_VOLUME"), lx, cy - 40, "LEFT")
    local music = Ui.slider("music", settings.musicVolume or 1, vx, cy - 40)
    if volume ~= settings.volume or music ~= settings.musicVolume then
        settings.volume, settings.musicVolume = volume, music
        Assets.applyVolumes()
    end
    Ui.text(text("FULLSCREEN"), lx, cy + 20, "LEFT")
    local full = Ui.checkbox(settings.fullscreen == true, vx, cy + 20)
    local action = nil
    if full ~= (settings.fullscreen == true) then
        action = "fullscreen"
    end
    Ui.text(text("LANGUAGE"), lx, cy + 85, "LEFT")
    if Ui.button("LANGUAGE_NAME", vx, cy + 85, 200, 52) then
        action = "language"
    end
    if Ui.button("BACK", cx, cy + 165, 200, 56) or keyPressed.ESCAPE then
        action = "back"
    end
    return action
end

function Screens.nextLanguage()
    for i, l in _G.ipairs(LANGUAGES) do
        if l == settings.language then
            return LANGUAGES[i % #LANGUAGES + 1]
        end
    end
    return LANGUAGES[1]
end

-- The result panel: the score counting up to the final one, a star for each
-- limit it passes, and Levels, Retry and (once won) Next.
function Screens.result(r)
    local cx, cy = centre()
    Ui.dim(0.35)
    if r.won then
        drawMenuParticlesNative()
    end
    Ui.panel(cx, cy, 520, 400)
    title(r.won and "LEVEL_CLEARED" or "LEVEL_FAILED", cy - 150)
    Ui.stars(r.won and Progress.stars(r.level, r.shown) or 0, cx, cy - 70)
    Ui.label(text("SCORE") .. " " .. Ui.formatScore(r.shown), cx, cy + 10, "title")
    if r.newBest then
        Ui.label(text("NEW_BEST"), cx, cy + 55)
    end
    local action = nil
    local hasNext = r.won and r.level < LEVEL_COUNT
    if Ui.iconButton("icon_levels", cx - 120, cy + 130) or keyPressed.ESCAPE then action = "levels" end
    if Ui.iconButton("icon_restart", cx, cy + 130) then action = "retry" end
    if hasNext and Ui.iconButton("icon_next", cx + 120, cy + 130) then action = "next" end
    if keyPressed.RETURN then
        action = hasNext and "next" or "retry"
    end
    return action
end
