#!/usr/bin/env python3
"""The demo game draws its first level: sky, ground, the red bird by the
slingshot, the pig in its tower, the title and help lines; after Space the
bird flies to the right. Usage: demo_test.py PROGRAM CONFIG, where CONFIG is
the built demo's config.lua (1024 x 640). Run under xvfb-run."""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from tvhtest import check, near, pixel, program_env, read_png, run_program  # noqa: E402

WIDTH, HEIGHT = 1024, 640
UNIT = 20
# Level 1 and the art: where things start and what colours they are drawn in.
BIRD_START = (8.0, -2.0)
BIRD_RADIUS = 0.5
GROUND_TOP = 0.0
PIG = (35.5, -0.6)
BIRD_RED = (212, 42, 42)
PIG_GREEN = (127, 210, 78)
EARTH = (138, 90, 46)
GRASS = (90, 154, 60)
SKY = (120, 190, 235)
FEATHER = (244, 236, 216)
SPACE = 37


def camera():
    """The demo's framing of level 1: every object but the ground, with 3
    units to either side and 8 above, resting on the ground's bottom (2)."""
    left, right = BIRD_START[0] - BIRD_RADIUS - 3, 40.4 + 3
    top, bottom = -3.4 - 8, 2.0
    zoom = min(WIDTH / ((right - left) * UNIT), HEIGHT / ((bottom - top) * UNIT))
    cx = (left + right) * 0.5 * UNIT - WIDTH * 0.5 / zoom
    cy = bottom * UNIT - HEIGHT / zoom
    return lambda x, y: ((x * UNIT - cx) * zoom, (y * UNIT - cy) * zoom), zoom


def pixels_like(rows, colour, box, tolerance=30):
    x0, y0, x1, y1 = box
    return [(x, y) for y in range(max(y0, 0), min(y1, HEIGHT)) for x in range(max(x0, 0), min(x1, WIDTH))
            if near(pixel(rows, x, y), colour, tolerance)]


def centre(points):
    return (sum(p[0] for p in points) / len(points), sum(p[1] for p in points) / len(points))


def shoot(program, config, tmp, name, frames, events=None):
    env = None
    if events is not None:
        path = os.path.join(tmp, name + ".events")
        with open(path, "w") as f:
            f.write(events)
        env = program_env(tmp, TARVENHOLT_EVENTS=path)
    shot = os.path.join(tmp, name + ".png")
    p = run_program(program, config, tmp, frames=frames, fixed_dt=0.05, screenshot=shot, env=env)
    check(p.returncode == 0, "%s: exit code %d: %s" % (name, p.returncode, p.stderr[-2000:]))
    check("Could not load" not in p.stderr and "could not be prepared" not in p.stderr,
          "%s: the demo's data did not load: %s" % (name, p.stderr[-2000:]))
    w, h, rows = read_png(shot)
    check((w, h) == (WIDTH, HEIGHT), "%s: screenshot %dx%d" % (name, w, h))
    return rows


def main():
    program, config = sys.argv[1], sys.argv[2]
    tmp = tempfile.mkdtemp(prefix="demo_")
    to_screen, zoom = camera()

    # 1.2 s: the bird has dropped onto the ground beside the slingshot.
    rows = shoot(program, config, tmp, "rest", 24)
    bx, by = to_screen(BIRD_START[0], GROUND_TOP - BIRD_RADIUS)
    r = int(BIRD_RADIUS * UNIT * zoom)
    red = pixels_like(rows, BIRD_RED, (int(bx) - 3 * r, int(by) - 3 * r, int(bx) + 3 * r, int(by) + 3 * r))
    check(len(red) > r * r, "too few bird pixels (%d) near (%d, %d)" % (len(red), bx, by))
    rx, ry = centre(red)
    check(abs(rx - bx) < r and abs(ry - by) < r,
          "bird drawn around (%d, %d), expected near (%d, %d)" % (rx, ry, bx, by))
    all_red = pixels_like(rows, BIRD_RED, (0, 40, WIDTH, HEIGHT))
    check(len(all_red) < 3 * len(red), "bird-red pixels away from the bird: %d of %d" % (len(all_red), len(red)))

    px, py = to_screen(*PIG)
    green = pixels_like(rows, PIG_GREEN, (int(px) - 20, int(py) - 20, int(px) + 20, int(py) + 20))
    check(len(green) > 100, "too few pig pixels (%d) near (%d, %d)" % (len(green), px, py))

    # Ground: earth along the bottom rows and grass along the ground's top,
    # apart from where the help line and the slingshot stand.
    columns = [x for x in range(0, WIDTH, 4) if x < 300 or x > 720]
    earth = [x for x in columns if near(pixel(rows, x, HEIGHT - 3), EARTH, 30)]
    check(len(earth) > 0.8 * len(columns), "earth in %d of %d bottom pixels" % (len(earth), len(columns)))
    _, gy = to_screen(0, GROUND_TOP)
    grass = [x for x in columns if x > 150 and near(pixel(rows, x, int(gy) + 5), GRASS, 30)]
    check(len(grass) > 0.8 * len([x for x in columns if x > 150]),
          "grass in %d pixels of row %d" % (len(grass), gy + 5))
    check(near(pixel(rows, WIDTH // 2, 300), SKY, 10), "sky at (512, 300) is %r" % (pixel(rows, WIDTH // 2, 300),))

    # Texts: the level title in the top bar, and the help line from
    # TEXTS_BASIC across the bottom (its key alone would be a few letters).
    def ink(box):
        x0, y0, x1, y1 = box
        return [(x, y) for y in range(y0, y1) for x in range(x0, x1) if min(pixel(rows, x, y)) > 200]
    title = ink((0, 0, 400, 34))
    check(len(title) > 200, "too little title ink: %d" % len(title))
    help_line = ink((0, HEIGHT - 40, WIDTH, HEIGHT))
    check(help_line and max(p[0] for p in help_line) - min(p[0] for p in help_line) > 300,
          "help line missing or short: %d pixels" % len(help_line))

    # Space at 0.1 s; 0.5 s later the bird is well on its way right and up.
    thrown = shoot(program, config, tmp, "thrown", 12, "2 key %d down\n3 key %d up\n" % (SPACE, SPACE))
    red = pixels_like(thrown, BIRD_RED, (0, 40, WIDTH, HEIGHT))
    check(len(red) > r * r, "thrown bird not found (%d red pixels)" % len(red))
    tx, ty = centre(red)
    check(tx - bx > 8 * UNIT * zoom, "thrown bird at (%d, %d), hardly right of (%d, %d)" % (tx, ty, bx, by))
    check(ty < by - 2 * UNIT * zoom, "thrown bird at (%d, %d) is not above its start (%d, %d)" % (tx, ty, bx, by))
    check(not pixels_like(thrown, BIRD_RED, (int(bx) - r, int(by) - r, int(bx) + r, int(by) + r)),
          "bird still drawn at its start")
    # The throw scatters feathers (particles) about the slingshot; the art
    # there has only a few pixels of their cream.
    feathers = pixels_like(thrown, FEATHER, (int(bx) - 90, int(by) - 130, int(bx) + 110, int(by) + 30), tolerance=14)
    check(len(feathers) > 25, "no feathers about the slingshot after the throw (%d pixels)" % len(feathers))
    shutil.rmtree(tmp, ignore_errors=True)
    print("PASS")


main()
