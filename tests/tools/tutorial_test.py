#!/usr/bin/env python3
"""Runs every command of docs/making-a-game.md (its ```sh blocks, in order, in
one shell) in an empty folder, with the built tarvenholt and tvhtool first on
the PATH, and checks what the tutorial says comes out. Game runs are headless
and end after 120 frames of 1/30 s. Usage: tutorial_test.py TUTORIAL
TARVENHOLT TVHTOOL. Run under xvfb-run."""
import os
import re
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tvhtest import check, fail, program_env  # noqa: E402

# A stand-in for tarvenholt that runs a game for a bounded time; --check and
# the other options pass through.
WRAPPER = """#!/bin/sh
case "$1" in
    --*) exec "%s" "$@" ;;
esac
exec "%s" --frames 120 --fixed-dt 0.0333333 "$@"
"""


def sh_blocks(path):
    with open(path, encoding="utf-8") as f:
        return re.findall(r"^```sh\n(.*?)^```", f.read(), re.M | re.S)


def main():
    tutorial, program, tvhtool = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    blocks = sh_blocks(tutorial)
    check(len(blocks) >= 6, "the tutorial shows %d command blocks" % len(blocks))
    with tempfile.TemporaryDirectory() as tmp:
        bin_dir = os.path.join(tmp, "bin")
        os.makedirs(bin_dir)
        wrapper = os.path.join(bin_dir, "tarvenholt")
        with open(wrapper, "w") as f:
            f.write(WRAPPER % (program, program))
        os.chmod(wrapper, os.stat(wrapper).st_mode | stat.S_IEXEC)
        os.symlink(tvhtool, os.path.join(bin_dir, "tvhtool"))
        work = os.path.join(tmp, "work")
        os.makedirs(work)
        env = program_env(tmp, PATH=bin_dir + os.pathsep + os.environ["PATH"])
        script = "set -eu\n" + "\n".join(blocks)
        p = subprocess.run(["bash", "-c", script], cwd=work, env=env, capture_output=True, text=True, timeout=300)
        if p.returncode != 0:
            fail("the tutorial's commands failed (exit code %d):\n%s\n%s" % (p.returncode, p.stdout, p.stderr))
        games = os.path.join(work, "my-games")
        check(os.path.exists(os.path.join(games, "mygame-build", "config.lua")), "no built game")
        check(p.stdout.count("13 of 13 engine callbacks defined, 0 problems") == 2,
              "the checks did not pass:\n" + p.stdout)
        with open(os.path.join(games, "highscores.txt")) as f:
            saved = f.read()
        check(re.search(r"^best = 2$", saved, re.M), "highscores.txt holds %r, the tutorial says best = 2" % saved)
        with open(os.path.join(games, "mygame", "scripts", "gamelogic.lua")) as f:
            check("landed = landed + 2" in f.read(), "the rule change did not reach the script")
    print("PASS")


if __name__ == "__main__":
    main()
