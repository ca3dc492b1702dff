-- Interface widgets in window pixels: buttons, round icon buttons, panels,
-- sliders and check boxes. A widget is drawn and asked for its click in the
-- same call, so a screen is a list of calls. A click counts when the left
-- button goes up over the widget it went down on.
_G.setfenv(1, gamelua)
local math = _G.math

Ui = { pressX = nil, pressY = nil, clickX = nil, clickY = nil, dragging = nil }

-- Called once a frame before the screens draw.
function Ui.beginFrame()
    Ui.clickX, Ui.clickY = nil, nil
    if keyPressed.LBUTTON then
        Ui.pressX, Ui.pressY = cursor.x, cursor.y
    end
    if keyReleased.LBUTTON and Ui.pressX then
        Ui.clickX, Ui.clickY = cursor.x, cursor.y
    end
end

function Ui.endFrame()
    if keyReleased.LBUTTON then
        Ui.pressX, Ui.pressY, Ui.dragging = nil, nil, nil
    end
end

local function inside(x, y, x1, y1, x2, y2)
    return x ~= nil and x >= x1 and x <= x2 and y >= y1 and y <= y2
end

-- Whether a click went down and up inside the rectangle.
function Ui.clicked(x1, y1, x2, y2)
    return inside(Ui.clickX, Ui.clickY, x1, y1, x2, y2) and inside(Ui.pressX, Ui.pressY, x1, y1, x2, y2)
end

-- The sprite stretched over the rectangle, or a plain rounded-looking box
-- where the sheet has no such sprite.
function Ui.box(sprite, x1, y1, x2, y2, r, g, b, a)
    setRenderState(0, 0, 1, 1, 0, 0, 0)
    if hasSprite(sprite) then
        res.drawSprite(sprite, x1, y1, "TOP", "LEFT", x2 - x1, y2 - y1)
    else
        drawRect(r * 0.6, g * 0.6, b * 0.6, a, x1, y1, x2, y2, false)
        drawRect(r, g, b, a, x1 + 3, y1 + 3, x2 - 3, y2 - 3, false)
    end
end

-- A text made at run time, anchored on its left, centre or right; font
-- "title" is the large one.
function Ui.text(str, x, y, horizontal, font)
    if not Assets.fonts.hud then
        return
    end
    setRenderState(0, 0, 1, 1, 0, 0, 0)
    res.useFont(font == "title" and Assets.titleFont or "hud")
    res.drawString(LITERAL, Ui.drawable(str, font), x, y, "VCENTER", horizontal or "HCENTER")
    res.useFont("hud")
end

-- A font without a letter of the text (an older one without umlauts) gets
-- the text spelled with plain letters instead: the font stops at the letter
-- it lacks, so each text is tried once out of sight.
local fits = { hud = {}, title = {} }

function Ui.drawable(str, font)
    local known = fits[font == "title" and "title" or "hud"]
    if known[str] == nil then
        known[str] = _G.pcall(res.drawString, LITERAL, str, -100000, -100000, "TOP", "LEFT")
    end
    return known[str] and str or Ui.plainLetters(str)
end

local PLAIN = { ["ä"] = "ae", ["ö"] = "oe", ["ü"] = "ue", ["Ä"] = "Ae", ["Ö"] = "Oe", ["Ü"] = "Ue", ["ß"] = "ss" }

function Ui.plainLetters(str)
    local out = str:gsub("\195[\128-\191]", PLAIN)
    return out
end

function Ui.label(str, x, y, font)
    Ui.text(str, x, y, "HCENTER", font)
end

-- A text button centred on (cx, cy); true when clicked.
function Ui.button(key, cx, cy, w, h)
    w, h = w or 260, h or 64
    local x1, y1, x2, y2 = cx - w * 0.5, cy - h * 0.5, cx + w * 0.5, cy + h * 0.5
    local over = inside(cursor.x, cursor.y, x1, y1, x2, y2)
    local shade = over and 1 or 0.85
    Ui.box("ui_button", x1, y1, x2, y2, 0.95 * shade, 0.65 * shade, 0.2 * shade, 1)
    Ui.label(text(key), cx, cy)
    local hit = Ui.clicked(x1, y1, x2, y2)
    if hit then
        Assets.play("click", 0.7, 5)
    end
    return hit
end

-- A round button with an icon, centred on (cx, cy).
function Ui.iconButton(icon, cx, cy)
    local r = 36
    Ui.box("ui_button_round", cx - r, cy - r, cx + r, cy + r, 0.95, 0.65, 0.2, 1)
    setRenderState(0, 0, 1, 1, 0, 0, 0)
    if hasSprite(icon) then
        res.drawSprite(icon, cx, cy, "VCENTER", "HCENTER", 40, 40)
    end
    local hit = Ui.clicked(cx - r, cy - r, cx + r, cy + r)
    if hit then
        Assets.play("click", 0.7, 5)
    end
    return hit
end

function Ui.panel(cx, cy, w, h)
    Ui.box("ui_panel", cx - w * 0.5, cy - h * 0.5, cx + w * 0.5, cy + h * 0.5, 0.55, 0.36, 0.2, 0.95)
end

-- The whole window dimmed behind a panel.
function Ui.dim(alpha)
    drawRect(0, 0, 0, alpha, 0, 0, screenWidth, screenHeight, false)
end

-- A horizontal slider of the value 0..1 with its track centred on (cx, cy);
-- returns the value, changed while the knob is dragged or the track clicked.
function Ui.slider(id, value, cx, cy)
    local w = 240
    local x1, x2 = cx - w * 0.5, cx + w * 0.5
    if keyPressed.LBUTTON and inside(cursor.x, cursor.y, x1 - 16, cy - 18, x2 + 16, cy + 18) then
        Ui.dragging = id
    end
    if Ui.dragging == id and (touchcount or 0) > 0 then
        value = clamp((cursor.x - x1) / w, 0, 1)
    end
    Ui.box("slider_track", x1, cy - 6, x2, cy + 6, 0.3, 0.2, 0.1, 1)
    local kx = x1 + value * w
    Ui.box("slider_knob", kx - 16, cy - 16, kx + 16, cy + 16, 0.95, 0.85, 0.6, 1)
    return value
end

-- A check box at (cx, cy); returns the flag, flipped by a click.
function Ui.checkbox(on, cx, cy)
    local sprite = on and "check_on" or "check_off"
    if hasSprite(sprite) then
        setRenderState(0, 0, 1, 1, 0, 0, 0)
        res.drawSprite(sprite, cx, cy, "VCENTER", "HCENTER", 40, 40)
    else
        Ui.box("none", cx - 20, cy - 20, cx + 20, cy + 20, 0.95, 0.95, 0.9, 1)
        if on then
            drawRect(0.2, 0.5, 0.2, 1, cx - 10, cy - 10, cx + 10, cy + 10, false)
        end
    end
    if Ui.clicked(cx - 20, cy - 20, cx + 20, cy + 20) then
        Assets.play("click", 0.7, 5)
        return not on
    end
    return on
end

-- count stars of three in a row centred on (cx, cy); small or large.
function Ui.stars(count, cx, cy, small)
    local size = small and 24 or 56
    local gap = size + (small and 2 or 10)
    setRenderState(0, 0, 1, 1, 0, 0, 0)
    for i = 1, 3 do
        local name = (small and "star_small_" or "star_") .. (i <= count and "full" or "empty")
        local x = cx + (i - 2) * gap
        if hasSprite(name) then
            res.drawSprite(name, x, cy, "VCENTER", "HCENTER", size, size)
        else
            local c = i <= count and 1 or 0.35
            drawRect(c, c * 0.85, 0.1, 1, x - size * 0.4, cy - size * 0.4, x + size * 0.4, cy + size * 0.4, false)
        end
    end
end

function Ui.formatScore(value)
    local s = _G.string.format("%d", math.floor(value + 0.5))
    -- Thousands apart, for reading at a glance.
    local out = s:reverse():gsub("(%d%d%d)", "%1 "):reverse()
    return (out:gsub("^ ", ""))
end
