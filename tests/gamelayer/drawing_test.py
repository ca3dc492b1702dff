#!/usr/bin/env python3
"""The game's drawing passes in the real program on each OpenGL renderer:
scripts build a small scene, the last frame is saved as a PNG and its pixels
are checked. The art is made here and packed by tvhtool. Usage:
drawing_test.py CASE PROGRAM TVHTOOL SHADERS. Run under xvfb-run with
TARVENHOLT_HEADLESS=1."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tvhtest import check, check_pixels, for_each_renderer, read_png, run_program  # noqa: E402

WIDTH, HEIGHT = 320, 240
RED, GREEN, BLUE = (255, 0, 0), (0, 255, 0), (0, 0, 255)
YELLOW, WHITE, BLACK = (255, 255, 0), (255, 255, 255), (0, 0, 0)
SKY, GROUND = (30, 60, 90), (90, 150, 60)
LIGHT, LILAC = (200, 200, 200), (150, 150, 255)


def write_image(path, width, height, colour_at):
    """A PNG whose pixel (x, y) is colour_at(x, y) as (r, g, b), opaque."""
    raw = b"".join(b"\0" + b"".join(bytes(colour_at(x, y)) + b"\xff" for x in range(width))
                   for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def band(b):
    """Colour of band b of the stripes image."""
    return (b * 32, 255 - b * 32, 128)


SPRITES = {
    # name: (width, height, colour_at, pivot or None for the centre)
    "red": (20, 20, lambda x, y: RED, None),
    "green": (20, 20, lambda x, y: GREEN, None),
    "blue": (20, 20, lambda x, y: BLUE, None),
    "yellow": (20, 20, lambda x, y: YELLOW, None),
    "white": (20, 20, lambda x, y: WHITE, None),
    "halves": (20, 10, lambda x, y: RED if x < 10 else BLUE, None),
    # Layer tiles: a dark marker on their first four columns.
    "tile": (40, 20, lambda x, y: BLACK if x < 4 else LIGHT, (0, 20)),
    "tile2": (40, 20, lambda x, y: BLACK if x < 4 else LILAC, (0, 50)),
    "mask": (40, 20, lambda x, y: WHITE, None),
    "TRAIL_WHITE_1": (6, 6, lambda x, y: RED, None),
    "TRAIL_WHITE_2": (6, 6, lambda x, y: GREEN, None),
    "TRAIL_WHITE_3": (6, 6, lambda x, y: BLUE, None),
    "BIRD_SPECIAL": (8, 8, lambda x, y: WHITE, None),
}

PRELUDE = """
local format, tostring = _G.string.format, _G.tostring
function say(...) print(format(...) .. "\\n") end
frame = 0
function updateValues() end
function gameResumed() end
function gamePaused() end
function removeBlocks() end
function createStartUpAssets()
    res.createSpriteSheet("art/things.dat")
    res.createSpriteSheet("art/stripes.dat")
    res.createSpriteSheet("art/checker.dat")
    objects.world = {} objects.joints = {} deadBlocks = {}
    setup()
end
function update(dt) frame = frame + 1 end
-- A static box of one unit (20 game pixels) at x, y (units).
function box(name, sprite, x, y, z)
    createBox(name, sprite, x, y, 1, 1, 0, 0.5, 0, true, false, z)
end
"""

CASES = {}


def case(function):
    CASES[function.__name__[5:]] = function
    return function


class Game:
    def __init__(self, program, tvhtool, shaders, tmp):
        self.program, self.tvhtool, self.tmp = program, tvhtool, tmp
        self.renderer = "gl2"
        self.data = os.path.join(tmp, "data")
        shutil.copytree(shaders, os.path.join(self.data, "shaders"))
        self.make_art()

    def tool(self, *args):
        p = subprocess.run([self.tvhtool] + list(args), capture_output=True, text=True)
        check(p.returncode == 0, "tvhtool %s: %s" % (" ".join(args), p.stderr))

    def make_art(self):
        art = os.path.join(self.data, "art")
        os.makedirs(art)
        src = os.path.join(self.tmp, "src")
        os.makedirs(src)
        for name, (w, h, colour_at, pivot) in SPRITES.items():
            write_image(os.path.join(src, name + ".png"), w, h, colour_at)
            if pivot:
                with open(os.path.join(src, name + ".pivot"), "w") as f:
                    f.write("%d %d\n" % pivot)
        self.tool("sheet", src, os.path.join(art, "things.dat"))
        # Sheets whose image is exactly their one sprite (64 x 16, no padding).
        for name, colour_at in (("stripes", lambda x, y: band(x // 8)),
                                ("checker", lambda x, y: RED if x < 32 else BLUE)):
            folder = os.path.join(self.tmp, name)
            os.makedirs(folder)
            write_image(os.path.join(folder, name + ".png"), 64, 16, colour_at)
            self.tool("sheet", "--padding", "0", folder, os.path.join(art, name + ".dat"))

    def run(self, script, frames=3):
        """Runs the scene script (it defines setup and draw) and returns the last frame's rows."""
        plain = os.path.join(self.tmp, "plain")
        scripts = os.path.join(self.data, "scripts")
        for folder in (plain, scripts):
            os.makedirs(folder, exist_ok=True)
        texts = {"gamelogic.lua": PRELUDE + script, "starLimits.lua": "\n", "loadlist.lua": "\n"}
        for name, text in texts.items():
            with open(os.path.join(plain, name), "w") as f:
                f.write(text)
            self.tool("encrypt", "--key", "script", os.path.join(plain, name), os.path.join(scripts, name))
        config = os.path.join(self.tmp, "config.lua")
        with open(config, "w") as f:
            f.write('name = "drawing test"\nwidth = %d\nheight = %d\nrenderer = { "%s" }\nsingleton = false\n'
                    'publisher = "TvhTest"\nproduct = "Drawing"\ndatapath = "data/"\nscriptPath = "scripts"\n'
                    'deviceModel = "desktop"\n' % (WIDTH, HEIGHT, self.renderer))
        shot = os.path.join(self.tmp, "shot.png")
        p = run_program(self.program, config, self.tmp, frames=frames, fixed_dt=0.025, screenshot=shot)
        check(p.returncode == 0, "exit code %d: %s" % (p.returncode, p.stderr))
        check("EXCEPTION" not in p.stdout, "a script failed: %s %s" % (p.stdout, p.stderr))
        w, h, rows = read_png(shot)
        check((w, h) == (WIDTH, HEIGHT), "screenshot is %dx%d" % (w, h))
        return rows


@case
def case_zorder(game):
    # Overlapping neighbours 10 pixels apart: where two overlap, the one drawn
    # later shows. z 0, 5, 12 come in that order, -1 after 12 and before 22.
    rows = game.run("""
function setup()
    box("z5", "red", 2.5, 2, 5)
    box("z0", "green", 2, 2, 0)
    box("z12", "blue", 3, 2, 12)
    box("zMinus1", "yellow", 3.5, 2, -1)
    box("z22", "white", 4, 2, 22)
end
function draw() drawGameNative() end
""")
    check_pixels(rows, [((35, 40), GREEN, "z 0 alone"), ((45, 40), RED, "z 5 over z 0"),
                        ((55, 40), BLUE, "z 12 over z 5"), ((65, 40), YELLOW, "z -1 over z 12"),
                        ((75, 40), WHITE, "z 22 over z -1")], 8)


@case
def case_mirror(game):
    rows = game.run("""
function setup()
    createBox("plain", "halves", 3, 5, 1, 0.5, 0, 0.5, 0, true, false, 0)
    createBox("m", "halves", 10, 5, 1, 0.5, 0, 0.5, 0, true, false, 0)
    setObjectParameter("m", 5, 2)
    setObjectParameter("m", 8, 1)
end
function draw() drawGameNative() end
""")
    # The plain one: red left of its centre at 60; the mirrored one twice as
    # large about its centre at 200, blue on the left.
    check_pixels(rows, [((55, 100), RED, "plain left"), ((65, 100), BLUE, "plain right"),
                        ((184, 100), BLUE, "mirrored left"), ((216, 100), RED, "mirrored right"),
                        ((200 - 4, 91), BLUE, "mirrored, scaled in height"),
                        ((176, 100), BLACK, "left of the mirrored one"),
                        ((224, 100), BLACK, "right of the mirrored one")], 8)


PARALLAX_SCENE = """
function setup()
    blockTable = { themes = { hills = {
        skyColor = { r = 30, g = 60, b = 90 }, groundColor = { r = 90, g = 150, b = 60 },
        bgLayers = { { "near", "tile", 0.5 }, { "drift", "tile2", 0.5, 1, 1 } } } } }
    setTheme("hills")
end
function draw()
    setTopLeft(frame * 6, -100)
    drawBackgroundNative()
    drawForegroundNative()
end
"""


def marker_phase(rows, y):
    """The window x, modulo 40, of the dark marker columns of one row."""
    dark = [x for x in range(WIDTH) if sum(rows[y][x * 4:x * 4 + 3]) < 120]
    check(dark, "no marker in row %d" % y)
    starts = [x for x in dark if x - 1 not in dark]
    phases = {x % 40 for x in starts}
    check(len(phases) == 1, "markers of row %d are not 40 apart: %r" % (y, starts))
    return phases.pop()


@case
def case_parallax(game):
    # The near layer moves at half the camera's speed (camera x = 6 per
    # frame); the drifting one also scrolls one unit per pass.
    for frames, near, drift in ((10, 10, 5), (20, 20, 10)):
        rows = game.run(PARALLAX_SCENE, frames=frames)
        got = marker_phase(rows, 90), marker_phase(rows, 60)
        check(got == (near, drift), "after %d frames the layers' tiles start at %r (mod 40), expected %r" %
              (frames, got, (near, drift)))
        check_pixels(rows, [((8, 20), SKY, "sky colour"), ((8, 200), GROUND, "ground below the layers"),
                            ((near + 20, 90), LIGHT, "near tile"), ((drift + 20, 60), LILAC, "drift tile")], 8)


@case
def case_trail(game):
    # A block at the first point is drawn before the trail, a bird over the fifth after it.
    rows = game.run("""
function setup()
    box("block", "blue", 1, 1.5, 0)
    createCircle("bird", "yellow", 5, 1.5, 0.5, 0, 0.5, 0, true, true, 5)
    startNewTrajectory()
    for i = 0, 4 do addToTrajectory(1, 20 + 20 * i, 30) end
    addPuffToTrajectory(1, 140, 30)
end
function draw() drawGameNative() end
""")
    check_pixels(rows, [((20, 30), RED, "point 1 over the block"), ((40, 30), GREEN, "point 2"),
                        ((60, 30), BLUE, "point 3"), ((80, 30), RED, "point 4"),
                        ((100, 30), YELLOW, "point 5 under the bird"), ((140, 30), WHITE, "the puff"),
                        ((14, 30), BLUE, "the block beside point 1")], 8)


@case
def case_renderstate(game):
    # Three arguments set only the translation; the scale of 2 stays.
    rows = game.run("""
function setup() end
function draw()
    setRenderState(0, 0, 2, 2, 0, 0, 0)
    setRenderState(10, 20, 99)
    res.drawSprite("red", 0, 0, "TOP", "LEFT")
end
""")
    check_pixels(rows, [((24, 44), RED, "top-left"), ((56, 76), RED, "bottom-right"),
                        ((64, 84), BLACK, "beyond twice the size"), ((16, 36), BLACK, "before the translation")], 8)


@case
def case_textured_rect(game):
    # The stripes image (eight bands of 8 pixels) fills two rows; the second
    # is drawn with the camera 24 pixels further right.
    rows = game.run("""
function setup() end
function draw()
    setTopLeft(0, 0)
    drawTexturedRect("stripes", 0, 100, 320, 120, true)
    setTopLeft(24, 0)
    drawTexturedRect("stripes", 0, 130, 320, 150, true)
end
""")
    expected = []
    for x in (4, 13, 100, 205, 300):
        expected.append(((x, 110), band((x % 64) // 8), "camera at 0, x %d" % x))
        expected.append(((x, 140), band(((x + 24) % 64) // 8), "camera at 24, x %d" % x))
    check_pixels(rows, expected, 12)


@case
def case_masked(game):
    # Two blocks touching at x = 140 with the checker texture (32 red, 32
    # blue, repeating every 64 world pixels); drawn twice, the second time
    # with the camera moved by (-16, -60). The pattern stays with the world.
    rows = game.run("""
function setup()
    createBox("a", "mask", 6, 5, 2, 1, 0, 0.5, 0, true, false, 3)
    createBox("b", "mask", 8, 5, 2, 1, 0, 0.5, 0, true, false, 3)
    setTexture("a", "checker")
    setTexture("b", "checker")
end
function draw()
    setTopLeft(0, 0)
    drawGameNative()
    setTopLeft(-16, -60)
    drawGameNative()
end
""")
    check_pixels(rows, [((110, 100), BLUE, "a at world x 110"), ((134, 100), RED, "a at world x 134"),
                        ((146, 100), RED, "b at world x 146"), ((170, 100), BLUE, "b at world x 170"),
                        ((126, 160), BLUE, "moved: world x 110"), ((150, 160), RED, "moved: world x 134"),
                        ((162, 160), RED, "moved: world x 146"), ((186, 160), BLUE, "moved: world x 170"),
                        ((95, 100), BLACK, "left of a")], 12)


def main():
    name, program, tvhtool, shaders = sys.argv[1:5]
    tmp = tempfile.mkdtemp(prefix="drawing_")
    try:
        game = Game(program, tvhtool, shaders, tmp)

        def run_case(renderer):
            game.renderer = renderer
            CASES[name](game)
        for_each_renderer(run_case)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("PASS")


if __name__ == "__main__":
    main()
