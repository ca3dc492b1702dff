#!/usr/bin/env python3
"""The demo game played through its real window with scripted input: the
title screen, level 1 opened with the Play button, a throw made by pressing
on the bird in the sling, dragging back and releasing; the pig is gone, the
level is won with a score above zero and saved in highscores.lua, and a later
run shows its star in the level select. A run with no sound device plays the
same throw silently. With --screenshots DIR, the title and the level in play
are copied there (the pictures in the README).

Usage: demo_test.py PROGRAM TVHTOOL GAME_DIR [--screenshots DIR]. Run under xvfb-run."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from tvhtest import check, near, pixel, program_env, read_png  # noqa: E402
import demogame  # noqa: E402

WIDTH, HEIGHT = 1024, 640
PIG_GREEN = (127, 210, 78)
READY = re.compile(r"Level level1 ready, the sling's pocket at (-?\d+) (-?\d+), ([\d.]+) pixels a unit")
PLAY_BUTTON = (WIDTH // 2, HEIGHT // 2 - 70)
LEVELS_BUTTON = (WIDTH // 2, HEIGHT // 2 + 10)


class Demo:
    def __init__(self, program, tvhtool, game_dir, tmp):
        self.program, self.tmp = program, tmp
        self.config = demogame.copy_game(tvhtool, game_dir, os.path.join(tmp, "game"), WIDTH, HEIGHT)
        self.tvhtool = tvhtool
        self.runs = 0

    def run(self, events, frames, **env):
        """Runs the game for frames with the events; returns (screenshot rows, stderr)."""
        self.runs += 1
        name = "run%d" % self.runs
        path = os.path.join(self.tmp, name + ".events")
        with open(path, "w") as f:
            f.write("".join("%d %s\n" % e for e in sorted(events, key=lambda e: e[0])))
        shot = os.path.join(self.tmp, name + ".png")
        p = subprocess.run([self.program, "--frames", str(frames), "--fixed-dt", "0.05", "--screenshot", shot,
                            self.config], capture_output=True, text=True, cwd=self.tmp, timeout=120,
                           env=program_env(self.tmp, TARVENHOLT_EVENTS=path, TARVENHOLT_DEBUG="1", **env))
        check(p.returncode == 0, "%s: exit code %d: %s" % (name, p.returncode, p.stderr[-2000:]))
        for bad in ("Could not load", "could not be prepared", "Unknown definition", "Error"):
            check(bad not in p.stderr, "%s: %r in the output: %s" % (name, bad, p.stderr[-2000:]))
        w, h, rows = read_png(shot)
        check((w, h) == (WIDTH, HEIGHT), "%s: screenshot %dx%d" % (name, w, h))
        return rows, p.stderr, shot

    def highscores(self):
        saved = os.path.join(self.tmp, "xdg", "TvhTest", "Demo", "highscores.lua")
        check(os.path.exists(saved), "no highscores.lua saved")
        plain = os.path.join(self.tmp, "highscores.txt")
        demogame.run_tool(self.tvhtool, ["decrypt", "--key", "save", saved, plain])
        with open(plain) as f:
            return f.read()


def click(frame, x, y):
    return [(frame, "move %d %d" % (x, y)), (frame + 1, "button 0 down"), (frame + 2, "button 0 up")]


def drag(frame, start, end, steps=6):
    events = [(frame, "move %d %d" % start), (frame + 1, "button 0 down")]
    for i in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * i / steps
        y = start[1] + (end[1] - start[1]) * i / steps
        events.append((frame + 1 + i, "move %d %d" % (round(x), round(y))))
    events.append((frame + steps + 2, "button 0 up"))
    return events


def pig_pixels(rows, box):
    x0, y0, x1, y1 = box
    return sum(1 for y in range(max(y0, 40), min(y1, HEIGHT)) for x in range(max(x0, 0), min(x1, WIDTH))
               if near(pixel(rows, x, y), PIG_GREEN, 30))


def gold(rows, box):
    """Pixels of a full star's yellow in the box."""
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1)
               if pixel(rows, x, y)[0] > 200 and pixel(rows, x, y)[1] > 150 and pixel(rows, x, y)[2] < 110)


def changed(a, b, box):
    """How many pixels of the box differ between two screenshots."""
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if not near(pixel(a, x, y), pixel(b, x, y), 20))


def star_row(tile_centre):
    x, y = tile_centre
    return (x - 45, y + 2, x + 45, y + 24)


def main():
    program, tvhtool, game_dir = sys.argv[1:4]
    shots = sys.argv[sys.argv.index("--screenshots") + 1] if "--screenshots" in sys.argv else None
    tmp = tempfile.mkdtemp(prefix="demo_")
    demo = Demo(program, tvhtool, game_dir, tmp)
    throw = demogame.read_throws(1)[0]

    # The title: buttons in the middle; Levels opens the select with level 1
    # open and no stars yet.
    title, _, title_shot = demo.run([], 20)
    tile1 = (WIDTH // 2 - 340, HEIGHT // 2 - 60)
    select_before, _, _ = demo.run(click(5, *LEVELS_BUTTON), 20)
    stars_before = gold(select_before, star_row(tile1))

    # Play opens level 1; the debug output says where the bird waits.
    rows, err, level_shot = demo.run(click(5, *PLAY_BUTTON), 30)
    m = READY.search(err)
    check(m is not None, "level 1 did not start: %s" % err[-2000:])
    px, py, scale = int(m.group(1)), int(m.group(2)), float(m.group(3))
    pig = (int(px + (35.5 - 8) * scale), int(py + 2.7 * scale))
    pig_box = (pig[0] - 40, pig[1] - 40, pig[0] + 40, pig[1] + 40)
    check(pig_pixels(rows, pig_box) > 100, "no pig near %r before the throw" % (pig,))
    if shots:
        os.makedirs(shots, exist_ok=True)
        shutil.copy(title_shot, os.path.join(shots, "title.png"))

    # The throw: press on the bird, drag it back by the stored pull, let go.
    held = (px + throw[0] * scale, py + throw[1] * scale)
    # Play is clicked on frames 5 to 7 and the level starts on frame 8; the
    # release comes on the frame the stored throws are made on.
    release = 8 + demogame.FIRST_THROW
    events = click(5, *PLAY_BUTTON) + drag(release - 8, (px, py), held)
    if shots:
        # The last frame before the release: the bird held back, its path dotted.
        _, _, mid_shot = demo.run(events, release)
        shutil.copy(mid_shot, os.path.join(shots, "level.png"))
    rows, err, _ = demo.run(events, 300)
    check("Level level1 won with score" in err, "level 1 was not won: %s" % err[-2000:])
    check(pig_pixels(rows, pig_box) < 20, "the pig is still drawn near %r" % (pig,))
    saved = demo.highscores()
    m = re.search(r'\["?level1"?\]\s*=\s*(\d+)', saved) or re.search(r"level1\s*=\s*(\d+)", saved)
    check(m is not None and int(m.group(1)) > 0, "no score for level 1 in highscores.lua: %r" % saved)

    # A new start keeps it: level 1 shows its star(s) in the level select.
    select, _, _ = demo.run(click(5, *LEVELS_BUTTON), 20)
    stars_after = gold(select, star_row(tile1))
    check(stars_after > stars_before + 100, "no star on level 1's tile: %d gold pixels, %d before"
          % (stars_after, stars_before))
    # and level 2 has opened: its tile is drawn anew.
    tx, ty = tile1[0] + 136, tile1[1]
    tile2 = changed(select, select_before, (tx - 50, ty - 50, tx + 50, ty + 50))
    check(tile2 > 2000, "level 2's tile looks as it did while locked (%d pixels changed)" % tile2)

    # No sound device at all: the game says so and plays the same level (a
    # new player, so that Play opens level 1 again).
    rows, err, _ = demo.run(events, 300, SDL_AUDIODRIVER="nosuchdriver",
                            XDG_DATA_HOME=os.path.join(tmp, "silent"))
    check("No sound" in err, "the missing sound device went unnoticed: %s" % err[-1500:])
    check("Level level1 won with score" in err, "level 1 was not won without sound: %s" % err[-2000:])
    # German, chosen in the settings, is the language of the next start:
    # "Spielen" is drawn where "Play" was, and nothing else changes there.
    german = {"XDG_DATA_HOME": os.path.join(tmp, "german")}
    demo.run(click(5, WIDTH // 2, HEIGHT // 2 + 90) + click(12, WIDTH // 2 + 100, HEIGHT // 2 + 85) +
             click(20, WIDTH // 2, HEIGHT // 2 + 165), 30, **german)
    again, _, _ = demo.run([], 20, **german)
    bx, by = PLAY_BUTTON
    label = changed(title, again, (bx - 125, by - 20, bx + 125, by + 20))
    check(label > 150, "the Play button looks the same after choosing German (%d pixels changed)" % label)
    shutil.rmtree(tmp, ignore_errors=True)
    print("PASS")


main()
