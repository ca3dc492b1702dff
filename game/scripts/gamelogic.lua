-- The demo game: the background follows the pointer, Escape quits, and the
-- number of starts is kept in settings (saved by the engine at shutdown).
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
