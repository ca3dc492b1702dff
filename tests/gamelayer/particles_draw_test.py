#!/usr/bin/env python3
"""Game particles drawn by the real program in both modes; the screenshot's
pixels are checked. A red particle is drawn in-game (camera and zoom), a blue
one, turned by 45 degrees, in menu mode (screen pixels times the menu scale);
each mode draws the whole list, so each particle also lands where the other
mode puts it, off the screen here. Usage: particles_draw_test.py PROGRAM
TVHTOOL SHADERS. Run under xvfb-run."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tvhtest import check, check_pixels, for_each_renderer, pixel, read_png, run_program, write_png  # noqa: E402

WIDTH, HEIGHT = 160, 120

SCRIPT = """
function updateValues() end
function gameResumed() end
function gamePaused() end
function createStartUpAssets()
    res.createSpriteSheet("art/dots.dat")
    particleTable = { particles = {
        red = { sprites = { "red" }, lifeTime = 100, minScaleBegin = 2, maxScaleBegin = 2,
                minScaleEnd = 2, maxScaleEnd = 2 },
        blue = { sprites = { "blue" }, lifeTime = 100, minScaleBegin = 2, maxScaleBegin = 2,
                 minScaleEnd = 2, maxScaleEnd = 2, minAngle = 45, maxAngle = 45 },
    } }
    -- Still particles: the physics stays off, so in-game updates never run.
    setPhysicsEnabled(false)
    particles.addParticles("red", 1, 120, -60, 0, 0, 0)
    particles.addParticles("blue", 1, 100, 40, 0, 0, 0)
end
function update(dt)
    updateMenuParticlesNative(dt)
end
function draw()
    setTopLeft(100, -100)
    setWorldScale(1.5)
    drawParticlesNative()
    setMenuParticlesScale(1.5)
    drawMenuParticlesNative()
    -- Drawn with the 2D state the particles leave behind: the defaults.
    drawRect(0, 1, 0, 1, 2, 2, 12, 12, true)
end
"""


def tool(tvhtool, *args):
    p = subprocess.run([tvhtool] + list(args), capture_output=True, text=True)
    check(p.returncode == 0, "tvhtool %s: %s" % (" ".join(args), p.stderr))


def main():
    program, tvhtool, shaders = sys.argv[1], sys.argv[2], sys.argv[3]
    tmp = tempfile.mkdtemp(prefix="particles_draw_")
    data = os.path.join(tmp, "data")
    for d in ("src", "art", "scripts", "plain"):
        os.makedirs(os.path.join(data, d), exist_ok=True)
    shutil.copytree(shaders, os.path.join(data, "shaders"))
    # Two 8 x 8 dots with their pivots in the middle.
    for name, colour in (("red", (255, 0, 0, 255)), ("blue", (0, 0, 255, 255))):
        write_png(os.path.join(data, "src", name + ".png"), 8, 8, colour)
        with open(os.path.join(data, "src", name + ".pivot"), "w") as f:
            f.write("4 4\n")
    tool(tvhtool, "sheet", os.path.join(data, "src"), os.path.join(data, "art", "dots.dat"))

    plain = os.path.join(data, "plain")
    with open(os.path.join(plain, "gamelogic.lua"), "w") as f:
        f.write(SCRIPT)
    for name in ("starLimits.lua", "loadlist.lua"):
        with open(os.path.join(plain, name), "w") as f:
            f.write("\n")
    for name in ("gamelogic.lua", "starLimits.lua", "loadlist.lua"):
        tool(tvhtool, "encrypt", "--key", "script", os.path.join(plain, name), os.path.join(data, "scripts", name))

    for_each_renderer(lambda renderer: check_renderer(program, tmp, renderer))
    shutil.rmtree(tmp, ignore_errors=True)
    print("PASS")


def check_renderer(program, tmp, renderer):
    config = os.path.join(tmp, "config.lua")
    with open(config, "w") as f:
        f.write('name = "particles test"\nwidth = %d\nheight = %d\nrenderer = { "%s" }\n'
                'publisher = "TvhTest"\nproduct = "Particles"\ndatapath = "data/"\nscriptPath = "scripts"\n'
                'deviceModel = "desktop"\n' % (WIDTH, HEIGHT, renderer))
    shot = os.path.join(tmp, "shot.png")
    p = run_program(program, config, tmp, frames=3, fixed_dt=0.02, screenshot=shot)
    check(p.returncode == 0, "exit code %d: %s" % (p.returncode, p.stderr[-3000:]))
    w, h, rows = read_png(shot)
    check((w, h) == (WIDTH, HEIGHT), "screenshot size %dx%d" % (w, h))

    red, blue, green, black = (255, 0, 0), (0, 0, 255), (0, 255, 0), (0, 0, 0)
    check_pixels(rows, [
        # In-game: the pivot at ((120 - 100) * 1.5, (-60 + 100) * 1.5) = (30, 60),
        # 8 * 2 * 1.5 = 24 pixels wide.
        ((30, 60), red, "in-game particle at its camera position"),
        ((20, 50), red, "in-game particle's top-left part"),
        ((40, 70), red, "in-game particle's bottom-right part"),
        ((15, 60), black, "nothing left of the in-game particle"),
        ((45, 60), black, "nothing right of the in-game particle"),
        ((30, 45), black, "nothing above the in-game particle"),
        # Menu: the pivot at (100, 40), 8 * 2 * 1.5 = 24 pixels, turned by 45
        # degrees: a diamond reaching 17 pixels from its centre along the axes.
        ((100, 40), blue, "menu particle at its screen position"),
        ((100, 26), blue, "menu particle's upper point"),
        ((114, 40), blue, "menu particle's right point"),
        ((89, 29), black, "the corner of an unturned square stays empty"),
        ((111, 51), black, "the opposite corner stays empty"),
        # The rectangle after them is not scaled or turned.
        ((7, 7), green, "rectangle drawn with the default state"),
        ((14, 7), black, "rectangle only 10 wide"),
    ], tolerance=40)
    blue_pixels = [(x, y) for y in range(HEIGHT) for x in range(WIDTH) if pixel(rows, x, y)[2] > 200]
    check(all(70 < x < 130 and 10 < y < 70 for x, y in blue_pixels), "blue drawn away from the menu particle")
    red_pixels = [(x, y) for y in range(HEIGHT) for x in range(WIDTH) if pixel(rows, x, y)[0] > 200
                  and pixel(rows, x, y)[1] < 100]
    check(len(red_pixels) > 400 and all(10 < x < 50 and 40 < y < 80 for x, y in red_pixels),
          "red pixels (%d) away from the in-game particle" % len(red_pixels))


main()
