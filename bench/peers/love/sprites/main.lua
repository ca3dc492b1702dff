-- K turning 32 x 32 sprites from one sheet of four.
local k = tonumber(os.getenv("PEER_K") or "1000")
local sheet
local quads = {}
local frame = 0

function love.load()
    sheet = love.graphics.newImage("sheet.png")
    for i = 0, 3 do
        quads[i] = love.graphics.newQuad(i * 32, 0, 32, 32, sheet:getDimensions())
    end
end

function love.update(dt)
    frame = countFrame()
end

function love.draw()
    local draw = love.graphics.draw
    for i = 0, k - 1 do
        local x, y, s = scenes.sprite(i)
        draw(sheet, quads[s], x, y, scenes.spriteAngle(i, frame), 1, 1, 16, 16)
    end
end
