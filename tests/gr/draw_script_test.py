#!/usr/bin/env python3
"""Runs tarvenholt on the drawing fixture with each OpenGL renderer and
checks the screenshot pixel by pixel. Usage: draw_script_test.py PROGRAM
FIXTURE_DIR GAME_DATA_DIR. Run under xvfb-run."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tvhtest import check, check_pixels, for_each_renderer, pixel, read_png, run_program  # noqa: E402


def main():
    program, fixture, data = sys.argv[1:4]
    for_each_renderer(lambda renderer: check_renderer(program, fixture, data, renderer))
    print("PASS")


def check_renderer(program, fixture, data, renderer):
    with tempfile.TemporaryDirectory() as tmp:
        config = os.path.join(tmp, "config.lua")
        with open(config, "w") as f:
            f.write('name = "draw test"\nwidth = 64\nheight = 48\nrenderer = { "%s" }\n'
                    'publisher = "TvhTest"\nproduct = "Draw"\ndatapath = "%s/"\nscriptPath = "%s"\n'
                    % (renderer, data, fixture))
        shot = os.path.join(tmp, "shot.png")
        p = run_program(program, config, tmp, frames=2, screenshot=shot)
        check(p.returncode == 0, "exit code %d: %s" % (p.returncode, p.stderr[-2000:]))
        width, height, rows = read_png(shot)
        check((width, height) == (64, 48), "screenshot is %dx%d" % (width, height))

        check_pixels(rows, [
            ((11, 10), (255, 0, 0), "red rectangle"),
            ((5, 10), (255, 128, 128), "half-transparent white over red"),
            ((29, 10), (0, 255, 0), "green rectangle moved by the translation"),
            ((8, 28), (0, 0, 255), "blue rectangle translated and scaled"),
            ((48, 10), (255, 255, 255), "white bar turned about its origin"),
            ((55, 4), (0, 0, 0), "where the unturned bar would be"),
            ((16, 10), (0, 0, 0), "between red and green"),
            ((40, 25), (0, 0, 0), "background"),
            ((2, 2), (0, 0, 0), "top-left corner"),
        ], tolerance=3)
        line = [pixel(rows, 30, y) for y in (39, 40)]
        check((255, 255, 0) in line, "yellow line missing at x 30: %r" % line)
        check(pixel(rows, 30, 44) == (0, 0, 0), "line too thick: %r" % (pixel(rows, 30, 44),))


main()
