-- K turning 32 x 32 sprites from one sheet of four.
local k = peerParameter("PEER_K", "1000")
local frame = 0
local names = {"s0", "s1", "s2", "s3"}

function createStartUpAssets()
    res.createSpriteSheet("images/sheet.dat")
end

function update(dt, dt2)
    frame = frame + 1
end

function draw()
    local setRenderState, drawSprite = setRenderState, res.drawSprite
    for i = 0, k - 1 do
        local x, y, s = scenes.sprite(i)
        setRenderState(0, 0, 1, 1, scenes.spriteAngle(i, frame), 16, 16)
        drawSprite(names[s + 1], x - 16, y - 16, "TOP", "LEFT")
    end
end
