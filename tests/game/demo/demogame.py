"""Running the built demo game for the tests: a private copy of it, set to
run unpaced in a small window, optionally with a probe appended to its
gamelogic.lua that opens a level, watches it settle and throws a stored
sequence through the game's own launch code (Sling.launch and Sling.tap, as
the mouse and the keyboard do), printing what happened."""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from tvhtest import check, program_env  # noqa: E402

LEVELS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "game", "levels")
LEVEL_COUNT = 12
# Seconds of simulated time a level may take to come to rest untouched.
SETTLE_LIMIT = 20
# Frames from a level's start to its first throw (at least).
FIRST_THROW = 40

PROBE = """
-- Test probe: opens level %(level)d, watches it settle, then plays the
-- attempts, each a list of throws { pullX, pullY, tapAfter }, restarting
-- the level between them.
local probeUpdate = update
local probeAttempts = %(attempts)s
local probe = { phase = "open", time = 0, frames = 0, attempt = 0, throw = 0 }
local function probeSay(text) print("probe: " .. text .. "\\n") end
local function probeStart()
    Game.startLevel(%(level)d)
    probe.time, probe.frames, probe.throw, probe.tap, probe.calm = 0, 0, 0, nil, false
end
function update(dt, dt2)
    probeUpdate(dt, dt2)
    probe.time = probe.time + dt
    probe.frames = probe.frames + 1
    -- hasMovingObjects speaks of this level from its second step on.
    if probe.frames > 2 and not hasMovingObjects then
        probe.calm = true
    end
    if probe.phase == "open" then
        probeStart()
        probe.phase = "settle"
        probeSay("pigs " .. Stage.pigsLeft())
        return
    end
    if probe.phase == "settle" then
        for name, t in _G.pairs(objects.world) do
            if t.frozen and not probe.left then
                probe.left = name
                probeSay("left the level: " .. name)
            end
        end
        if (probe.time > 0.2 and not hasMovingObjects) or probe.time > %(limit)d then
            probeSay(_G.string.format("settled %%s after %%.2f s with pigs %%d", _G.tostring(not hasMovingObjects),
                                      probe.time, Stage.pigsLeft()))
            probe.phase = "play"
            probe.attempt = 1
        end
        return
    end
    if probe.attempt > #probeAttempts then
        requestExit()
        return
    end
    if Game.screen == "result" then
        probeSay("attempt " .. probe.attempt .. " " .. (Game.result.won and "won" or "lost") .. " score " ..
                 Game.result.score)
        probe.attempt = probe.attempt + 1
        if probe.attempt <= #probeAttempts then
            probeStart()
        end
        return
    end
    local throws = probeAttempts[probe.attempt]
    if Game.screen == "play" and Sling.ready and not Sling.shot and probe.throw >= #throws then
        -- The throws are used up and the level goes on: this attempt failed.
        probeSay("attempt " .. probe.attempt .. " unfinished pigs " .. Stage.pigsLeft() .. " score " ..
                 Rules.score())
        probe.attempt = probe.attempt + 1
        if probe.attempt <= #probeAttempts then
            probeStart()
        end
        return
    end
    -- The first throw once the level has come to rest, and never before
    -- frame %(first)d, the frame a player's first release is replayed on.
    local waiting = probe.throw == 0 and (probe.frames < %(first)d or not probe.calm)
    if Game.screen == "play" and Sling.ready and not Sling.shot and probe.throw < #throws and not waiting then
        probe.throw = probe.throw + 1
        local t = throws[probe.throw]
        Sling.launch(t[1], t[2])
        probe.tap = t[3]
    end
    if Sling.shot and probe.tap and Sling.shot.time >= probe.tap then
        Sling.tap()
        probe.tap = nil
    end
end
"""


def read_throws(level):
    """The stored throws of a level: one per line, "pullX pullY [tap]"."""
    throws = []
    with open(os.path.join(LEVELS, "level%d.throws" % level)) as f:
        for line in f:
            words = line.split("#")[0].split()
            if words:
                throws.append([float(w) for w in words])
    return throws


def lua_attempts(attempts):
    def throw(t):
        return "{ %s }" % ", ".join("%r" % v for v in t)
    return "{ %s }" % ", ".join("{ %s }" % ", ".join(throw(t) for t in a) for a in attempts)


def copy_game(tvhtool, game_dir, dest, width=320, height=200, probe=None):
    """A copy of the built game in dest; probe, when given, is Lua appended to
    its gamelogic.lua. Returns the copy's config.lua."""
    shutil.copytree(game_dir, dest, ignore=shutil.ignore_patterns("art"))
    with open(os.path.join(dest, "config.lua"), "a") as f:
        f.write('\nsingleton = false\nwidth = %d\nheight = %d\nframerate = 0\npublisher = "TvhTest"\n'
                'product = "Demo"\n' % (width, height))
    if probe:
        logic = os.path.join(dest, "data", "scripts", "gamelogic.lua")
        plain = logic + ".plain"
        run_tool(tvhtool, ["decrypt", "--key", "script", logic, plain])
        with open(plain, "a") as f:
            f.write(probe)
        run_tool(tvhtool, ["encrypt", "--key", "script", plain, logic])
        os.remove(plain)
    return os.path.join(dest, "config.lua")


def run_tool(tvhtool, args):
    p = subprocess.run([tvhtool] + args, capture_output=True, text=True, timeout=60)
    check(p.returncode == 0, "tvhtool %s: %s" % (" ".join(args), p.stderr))


def play_level(program, tvhtool, game_dir, tmp, level, attempts, frames=4000):
    """Runs level with the attempts; returns the probe's lines and stderr."""
    probe = PROBE % {"level": level, "attempts": lua_attempts(attempts), "limit": SETTLE_LIMIT, "first": FIRST_THROW}
    config = copy_game(tvhtool, game_dir, os.path.join(tmp, "game%d" % level), probe=probe)
    env = program_env(tmp, TARVENHOLT_DEBUG="1")
    p = subprocess.run([program, "--frames", str(frames), "--fixed-dt", "0.05", config], capture_output=True,
                       text=True, env=env, cwd=tmp, timeout=600)
    lines = [line[len("probe: "):] for line in p.stderr.splitlines() if line.startswith("probe: ")]
    return p.returncode, lines, p.stderr
