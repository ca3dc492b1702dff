#!/usr/bin/env python3
"""Broken games and the error text each one ends with: the text names the
file, the line and the call stack, and says which of the engine's calls was
running. Usage: script_errors_test.py TARVENHOLT TVHTOOL. Run under xvfb-run;
the runs are headless, so the error box's text arrives on stderr."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tvhtest import check, fail, run_program  # noqa: E402

# Every callback but the one a case leaves out or breaks.
CALLBACKS = ["updateValues", "createStartUpAssets", "update", "draw", "gamePaused", "gameResumed", "removeBlocks",
             "birdCollision", "blockCollision"]

FALLING_BOX = """
function createStartUpAssets()
    objects.world = {} objects.joints = {} deadBlocks = {}
    createBox("floor", "", 5, 10, 8, 1, 0, 0.5, 0, true, false, 0)
    createBox("box", "", 5, 8.9, 1, 1, 1, 0.5, 0, true, false, 0)
    setPhysicsEnabled(true)
end
"""

# name, the case's own lines of gamelogic.lua, the callbacks that get no stub
# (left out, or defined by the case), further pieces of script, and the texts
# stderr must hold in this order.
CASES = [
    ("missing_callback", "", ["removeBlocks", "createStartUpAssets"], [FALLING_BOX],
     ["Error!\nScript function 'removeBlocks' is not defined (called by the engine after each physics step)\n"]),
    ("syntax_error", "function update(dt)\n    if then end\nend\n", ["update"], [],
     # Loading reports the error and goes on; start-up then misses the
     # functions the file would have defined.
     ["Error while compiling Lua: scripts/gamelogic.lua:8: unexpected symbol near 'then'",
      "Error!\nScript function 'createStartUpAssets' is not defined (called by the engine once, at the end of "
      "start-up)\n"]),
    ("runtime_error_in_update",
     "local function speedOf(name)\n    return objects.world[name].speed * 2\nend\n"
     "function update(dt)\n    speedOf('nothing')\nend\n", ["update"], [],
     ["Error!\nError in script function 'update' (called by the engine every frame):\n"
      "scripts/gamelogic.lua:8: attempt to index field 'world' (a nil value)\n"
      "Call stack:\nscripts/gamelogic.lua(8)\nscripts/gamelogic.lua(11)\n(end)\n"]),
    ("error_in_collision_callback",
     "function blockCollision(a, b, impact)\n    local hit = nil\n    hit.count = 1\nend\n",
     ["blockCollision", "createStartUpAssets"], [FALLING_BOX],
     ["Error!\nError in script function 'blockCollision' (called by the engine when two blocks touch):\n"
      "scripts/gamelogic.lua:9: attempt to index local 'hit' (a nil value)\n"
      "Call stack:\nscripts/gamelogic.lua(9)\n(end)\n"]),
    ("wrong_argument_type", "function update(dt)\n    setBGColor('red', 0, 0)\nend\n", ["update"], [],
     ["Error!\nError in script function 'update' (called by the engine every frame):\n"
      "Excepted type NUMBER at stack position 1 but found STRING\n"
      "Call stack:\nscripts/gamelogic.lua(8)\n(end)\n"]),
]


def stubs(leave_out):
    """One-line definitions of the callbacks a case does not define itself;
    always six lines, so that the case's own lines start at line 7."""
    lines = ["function %s() end" % name for name in CALLBACKS if name not in leave_out]
    text = " ".join(lines[:len(lines) // 2]) + "\n" + " ".join(lines[len(lines) // 2:]) + "\n"
    return text + "\n" * 4


def write_game(tvhtool, folder, gamelogic):
    scripts = os.path.join(folder, "data", "scripts")
    os.makedirs(scripts)
    sources = os.path.join(folder, "src")
    os.makedirs(sources)
    files = {"starLimits.lua": "demo = { 1, 2, 3 }\n", "loadlist.lua": "-- nothing to load\n",
             "gamelogic.lua": gamelogic}
    for name, text in files.items():
        with open(os.path.join(sources, name), "w") as f:
            f.write(text)
    subprocess.run([tvhtool, "encrypt", "--key", "script", sources, scripts], check=True, timeout=30)
    config = os.path.join(folder, "config.lua")
    with open(config, "w") as f:
        f.write('name = "broken"\nwidth = 64\nheight = 48\nrenderer = { "gl1" }\n'
                'datapath = "data/"\nscriptPath = "scripts"\n')
    return config


def main():
    program, tvhtool = sys.argv[1], sys.argv[2]
    for name, own, unstubbed, extra, expected in CASES:
        with tempfile.TemporaryDirectory() as tmp:
            gamelogic = stubs(unstubbed) + own + "".join(extra)
            check(len(stubs(unstubbed).splitlines()) == 6, "stubs take six lines")
            config = write_game(tvhtool, tmp, gamelogic)
            p = run_program(program, config, tmp, frames=20, fixed_dt=1.0 / 30, timeout=30)
            if p.returncode != 1:
                fail("%s: exit code %d, expected 1\n%s" % (name, p.returncode, p.stderr))
            position = 0
            for text in expected:
                found = p.stderr.find(text, position)
                if found < 0:
                    fail("%s: stderr lacks %r (after position %d):\n%s" % (name, text, position, p.stderr))
                position = found + len(text)
            print("ok %s" % name)
    print("PASS")


if __name__ == "__main__":
    main()
