-- The levels in playing order and what the player has reached in them: the
-- best score of each won level (highscores.levels) and its stars from the
-- level's limits in starLimits.lua. A level opens once the one before it is
-- won; the first is always open.
_G.setfenv(1, gamelua)
local type, math = _G.type, _G.math

LEVEL_COUNT = 12
-- The first six in the meadow, the rest in the canyon.
LEVELS_PER_THEME = 6

Progress = {}

function Progress.name(number)
    return "level" .. number
end

function Progress.themeKey(number)
    return number <= LEVELS_PER_THEME and "THEME_MEADOW" or "THEME_CANYON"
end

-- highscores may come from an older or damaged save: only numbers count.
function Progress.best(number)
    local levels = type(highscores) == "table" and type(highscores.levels) == "table" and highscores.levels
    local best = levels and levels[Progress.name(number)]
    return type(best) == "number" and best or nil
end

function Progress.stars(number, score)
    local limits = type(starTable) == "table" and starTable[Progress.name(number)]
    if type(score) ~= "number" or type(limits) ~= "table" then
        return 0
    end
    local count = 0
    for i = 1, 3 do
        if type(limits[i]) == "number" and score >= limits[i] then
            count = i
        end
    end
    return count
end

function Progress.isOpen(number)
    return number == 1 or Progress.best(number - 1) ~= nil
end

-- Records a won level; returns whether the score is a new best. The file is
-- written at once, so that a crash or a killed program keeps it.
function Progress.recordWin(number, score)
    if type(highscores) ~= "table" then
        highscores = {}
    end
    if type(highscores.levels) ~= "table" then
        highscores.levels = {}
    end
    local old = Progress.best(number)
    local better = old == nil or score > old
    if better then
        highscores.levels[Progress.name(number)] = math.floor(score)
    end
    local total = 0
    for i = 1, LEVEL_COUNT do
        total = total + (Progress.best(i) or 0)
    end
    highscores.best = total
    Progress.save()
    return better
end

function Progress.save()
    local ok, message = _G.pcall(saveLuaFile, "highscores.lua", "highscores", true)
    if not ok then
        print("High scores not saved: " .. _G.tostring(message) .. "\n")
    end
end
