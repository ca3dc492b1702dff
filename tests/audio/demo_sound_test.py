#!/usr/bin/env python3
"""The built demo game makes sound: on SDL's disk driver the mix it writes
holds the music, and on a machine whose sound system cannot start the game
says so once and plays on silently to its last frame. Usage: demo_sound_test.py PROGRAM GAME_DIR.
Run under xvfb-run."""
import array
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tvhtest import check, program_env, run_program  # noqa: E402


def main():
    program, game = sys.argv[1], sys.argv[2]
    config = os.path.join(game, "config.lua")
    tmp = tempfile.mkdtemp(prefix="demo_sound_")

    mix = os.path.join(tmp, "mix.raw")
    env = program_env(tmp, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=mix)
    p = run_program(program, config, tmp, frames=90, env=env, cwd=game, timeout=60)
    check(p.returncode == 0, "exit code %d: %s" % (p.returncode, p.stderr[-2000:]))
    samples = array.array("h")
    with open(mix, "rb") as f:
        samples.frombytes(f.read())
    seconds = len(samples) / 2 / 44100.0
    check(seconds > 0.5, "only %.2f s of sound written" % seconds)
    loud = sum(1 for s in samples if abs(s) > 500)
    check(loud > len(samples) // 4, "the mix is nearly silent: %d of %d samples above 500" % (loud, len(samples)))
    check(max(samples) < 32767 and min(samples) > -32768, "the mix clips")

    # The script's print reaches the debug output.
    env = program_env(tmp, SDL_AUDIODRIVER="no-such-driver", TARVENHOLT_DEBUG="1")
    p = run_program(program, config, tmp, frames=30, env=env, cwd=game, timeout=60)
    check(p.returncode == 0, "without sound, exit code %d: %s" % (p.returncode, p.stderr[-2000:]))
    check("No sound: DirectSoundCreate8 failed" in p.stdout + p.stderr,
          "the game did not say it plays without sound: %s" % (p.stdout + p.stderr)[-2000:])
    print("PASS")


if __name__ == "__main__":
    main()
