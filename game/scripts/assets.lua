-- Art, fonts, texts, sounds and music. A piece that is missing is skipped
-- and the game goes on: objects without sprites are drawn as outlines,
-- without a font no text is drawn, a missing sound is not played. A machine
-- without a sound device plays silently.
_G.setfenv(1, gamelua)
local pcall, ipairs, tostring, math = _G.pcall, _G.ipairs, _G.tostring, _G.math

Assets = { fonts = {}, sounds = {}, soundReady = false, music = nil }

-- Mixer tracks: 0 music, 1 bird impacts, 2 the rolling loops the engine
-- plays, 3 block impacts, 4 breaking, 5 throws and the interface.
MUSIC_TRACK = 0

-- Effects decoded into memory once; each falls back to an older, plainer
-- sound where the data has no file of its own for it.
local EFFECTS = {
    impact = false, destroy = false, throw = false,
    impact_wood = "impact", impact_stone = "impact", impact_glass = "impact",
    break_wood = "destroy", break_stone = "destroy", break_glass = "destroy",
    pig_hit = "impact", pig_pop = "destroy", bird_hit = "impact",
    split = "throw", boost = "throw", click = false, win = false, lose = false, star = false, stretch = false,
}
local MUSIC = { music_menu = "music", music_level = "music" }

local function load(what, fn, file)
    local ok, message = pcall(fn, file)
    if not ok then
        print("Could not load " .. what .. " " .. file .. ": " .. tostring(message) .. "\n")
    end
    return ok
end

-- Optional files are asked for first, so that their absence says nothing.
local function loadIfThere(what, fn, file)
    if checkForLuaFile(file) then
        return load(what, fn, file)
    end
    return false
end

local function loadSounds()
    local ok, message = pcall(res.createAudioOutput, 2, 16, 44100)
    if not ok then
        print("No sound: " .. tostring(message) .. "\n")
        return
    end
    for name in _G.pairs(EFFECTS) do
        Assets.sounds[name] = loadIfThere("sound", function(f) res.createAudio(f, name, false) end,
                                          audioPath .. "/" .. name .. ".wav")
    end
    Assets.sounds.music = loadIfThere("music", function(f) res.createAudio(f, "music") end, audioPath .. "/music.mp3")
    for name in _G.pairs(MUSIC) do
        Assets.sounds[name] = loadIfThere("music", function(f) res.createAudio(f, name) end,
                                          audioPath .. "/" .. name .. ".mp3")
    end
    Assets.soundReady = true
end

function Assets.loadAll()
    loadSounds()
    load("sprite sheet", res.createSpriteSheet, imagePath .. "/demo.dat")
    load("text group set", res.createTextGroupSet, localizationPath .. "/TEXTS_BASIC.dat")
    Assets.fonts.hud = load("font", res.createBitmapFont, fontPath .. "/hud.fnt")
    -- Without the large font, titles use the small one.
    Assets.titleFont = loadIfThere("font", res.createBitmapFont, fontPath .. "/title.fnt") and "title" or "hud"
    if Assets.fonts.hud then
        res.useFont("hud")
    end
end

local function resolve(name)
    local n = name
    while n and not Assets.sounds[n] do
        n = EFFECTS[n] or MUSIC[n]
    end
    return n
end

function Assets.play(name, volume, track)
    if not Assets.soundReady then
        return
    end
    local n = resolve(name)
    if n then
        res.playAudio(n, clamp(volume, 0, 1), false, track)
    end
end

-- The music of the screen: asked for again every frame, since the output
-- starts only once the window is active and stops while it is not.
function Assets.wantMusic(name)
    if not Assets.soundReady then
        return
    end
    local n = resolve(name)
    if n ~= Assets.music and Assets.music then
        res.stopAudio(Assets.music)
    end
    Assets.music = n
    if n and not res.isAudioPlaying(n) then
        res.playAudio(n, 1, true, MUSIC_TRACK)
    end
end

-- The master volume is the engine's 0..1 (0 silent, 1 full; the engine
-- turns it into decibels, 100 dB across); the volume keys change it too.
function Assets.applyVolumes()
    if not Assets.soundReady then
        return
    end
    res.setMasterVolume(clamp(settings.volume or 1, 0, 1))
    res.setTrackVolume(MUSIC_TRACK, clamp(settings.musicVolume or 1, 0, 1))
end

-- The master volume's slider shows loudness: half way is half the
-- amplitude (-6 dB).
function Assets.loudnessOf(volume)
    if volume <= 0 then
        return 0
    end
    return clamp(10 ^ ((volume - 1) * 5), 0, 1)
end

function Assets.volumeOf(loudness)
    if loudness < 0.001 then
        return 0
    end
    return clamp(1 + 0.2 * math.log10(loudness), 0, 1)
end
