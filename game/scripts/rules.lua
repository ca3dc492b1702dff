-- The rules of a level: what impacts sound and scatter, what breaking is
-- worth, and when the level is won (every pig gone and the world at rest;
-- each bird not thrown is a bonus) or lost (no birds left, pigs still there).
_G.setfenv(1, gamelua)
local pairs, type, math = _G.pairs, _G.type, _G.math

BIRD_BONUS = 10000
-- How long the world must stay at rest before the result, and the longest
-- wait for it (a plank may rock for a long time).
local CALM_SECONDS = 0.8
local LONGEST_WAIT = 6

Effects = {}
Rules = { popups = {} }

-- Particles by what the object is made of (game/definitions/particles.lua).
local BURSTS = { wood = "wood_splinters", glass = "glass_shards", stone = "dust_puffs", pig = "dust_puffs",
                 bird = "feathers" }

function Effects.burst(t, count)
    local effect = type(t) == "table" and BURSTS[t.material or ""]
    if effect and t.x and t.y then
        local hw, hh = Stage.halfSize(t)
        particles.addParticles(effect, count, t.x * UNIT, t.y * UNIT, hw * 2 * UNIT, hh * 2 * UNIT, t.angle or 0)
    end
end

function Effects.dust(x, ground)
    particles.addParticles("dust_puffs", 4, x * UNIT, ground * UNIT - 8, 40, 10, 0)
end

-- Impacts of about 4 (a bird at full speed) sound at full volume; blocks
-- merely settling against each other stay quiet, and so do their particles.
local HARD_IMPACT = 1.5

local function impactSound(t)
    local m = type(t) == "table" and t.material
    if m == "pig" then
        return "pig_hit"
    elseif m == "wood" or m == "stone" or m == "glass" then
        return "impact_" .. m
    end
    return "impact"
end

function Rules.birdCollision(bird, other, impact)
    local t, o = objects.world[bird], objects.world[other]
    Assets.play(o and o.material == "bird" and "bird_hit" or impactSound(o), impact / 4, 1)
    Sling.onHit(bird)
    if impact > HARD_IMPACT and t and t.thrown then
        Effects.burst(t, math.min(impact * 2, 10))
        Effects.burst(o, math.min(impact * 2, 8))
    end
end

function Rules.blockCollision(a, b, impact)
    local ta, tb = objects.world[a], objects.world[b]
    if impact > 0.5 then
        Assets.play(impactSound(ta), impact / 8, 3)
    end
    if impact > HARD_IMPACT then
        Effects.burst(ta, math.min(impact, 6))
        Effects.burst(tb, math.min(impact, 6))
    end
end

local function addScore(points, x, y)
    scoreTable.blocks.score = (scoreTable.blocks.score or 0) + points
    Rules.popups[#Rules.popups + 1] = { x = x, y = y, text = Ui.formatScore(points), time = 0 }
end

-- Destroyed objects leave after each physics step; each is worth its
-- definition's score.
function Rules.removeBlocks()
    for name, t in pairs(deadBlocks) do
        Effects.burst(t, 10)
        local d = type(t) == "table" and blockTable.blocks[t.definition or ""]
        if d and d.score and t.x then
            addScore(d.score, t.x, t.y)
        end
        local m = type(t) == "table" and t.material or ""
        Assets.play(m == "pig" and "pig_pop" or (m ~= "" and "break_" .. m or "destroy"), 0.8, 4)
        removeJointsFromObject(name)
        removeObject(name)
        objects.world[name] = nil
        deadBlocks[name] = nil
    end
end

function Rules.score()
    return math.floor((scoreTable and scoreTable.blocks.score or 0) + 0.5)
end

function Rules.start()
    Rules.calm, Rules.waited, Rules.popups = 0, 0, {}
end

-- The level's state after this frame: nil while it goes on, else "won" or
-- "lost"; shotInFlight says whether a shot is under way, birdsLeft how many
-- birds may still be thrown.
function Rules.judge(dt, shotInFlight, birdsLeft)
    local pigs = Stage.pigsLeft()
    local finished = pigs == 0 or (not shotInFlight and birdsLeft == 0)
    if not finished then
        Rules.calm, Rules.waited = 0, 0
        return nil
    end
    Rules.waited = Rules.waited + dt
    Rules.calm = hasMovingObjects and 0 or Rules.calm + dt
    if Rules.calm < CALM_SECONDS and Rules.waited < LONGEST_WAIT then
        return nil
    end
    -- A pig may have fallen while the world came to rest.
    if Stage.pigsLeft() == 0 then
        return "won"
    end
    return "lost"
end

function Rules.updatePopups(dt)
    for i = #Rules.popups, 1, -1 do
        local p = Rules.popups[i]
        p.time = p.time + dt
        p.y = p.y - dt * 1.5
        if p.time > 1.2 then
            _G.table.remove(Rules.popups, i)
        end
    end
end

function Rules.drawPopups()
    for _, p in pairs(Rules.popups) do
        local x, y = Stage.toScreen(p.x, p.y)
        Ui.label(p.text, x, y)
    end
end
