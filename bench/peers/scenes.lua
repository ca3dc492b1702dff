-- The layout both engines build, so that they do the same work. The driver
-- puts this file in front of each engine's scene script.
--
-- It defines the global `scenes`; no return, as the engine script follows.
--
-- Units are physics units, y grows downwards. A box of side 1 collides as
-- 1.2 x 1.2 in Tarvenholt (its 0.1 polygon skin), so the LOVE scenes give
-- their boxes that collision size directly and the rows touch in both.
local math = _G.math
scenes = {}

scenes.STEP = 1 / 30
scenes.GRAVITY = 20
scenes.BOX = 1.0
scenes.SKIN = 0.1
scenes.PITCH = 1.25      -- between box centres in a row
scenes.ROW = 1.2         -- between rows: the boxes' collision height
scenes.GROUND_Y = 20     -- centre of the ground box, 600 x 2
scenes.GROUND_TOP = 19 - scenes.SKIN
scenes.BASE = 20         -- widest row of a pyramid
scenes.PYRAMID_GAP = 6
scenes.CIRCLES = 20
scenes.CIRCLE_EVERY = 10 -- steps between launches
scenes.RADIUS = 0.5

-- The boxes of n: whole pyramids of base 20 from the left, the last one cut
-- off at the top. Returns a list of {x, y} centres and the pyramid count.
function scenes.boxes(n)
    local perPyramid = scenes.BASE * (scenes.BASE + 1) / 2
    local pyramids = math.ceil(n / perPyramid)
    local width = scenes.BASE * scenes.PITCH + scenes.PYRAMID_GAP
    local left = -pyramids * width / 2
    local out = {}
    for p = 0, pyramids - 1 do
        for row = 0, scenes.BASE - 1 do
            for i = 0, scenes.BASE - row - 1 do
                if #out == n then
                    return out, pyramids
                end
                local x = left + p * width + row * scenes.PITCH / 2 + i * scenes.PITCH
                local y = scenes.GROUND_TOP - scenes.ROW / 2 - row * scenes.ROW
                out[#out + 1] = {x, y}
            end
        end
    end
    return out, pyramids
end

-- Circle k (0-based) is launched on step 10 * (k + 1), from the left of
-- pyramid k mod pyramids, at the pyramid's middle height.
function scenes.launch(k, n)
    local _, pyramids = scenes.boxes(n)
    local width = scenes.BASE * scenes.PITCH + scenes.PYRAMID_GAP
    local left = -pyramids * width / 2 + (k % pyramids) * width
    return left - 4, scenes.GROUND_TOP - 8 - (k % 3), 24, -6
end

-- Sprite i of k: a fixed spot on a 1280 x 720 screen, and its turn on a frame.
function scenes.sprite(i)
    local x = (i * 7919) % 1248 + 16
    local y = (i * 104729) % 688 + 16
    return x, y, i % 4
end

function scenes.spriteAngle(i, frame)
    return i * 0.01 + frame * 0.02
end
