#!/usr/bin/env python3
"""Scripts draw sprites and a localised string through `res` in the real
program on each OpenGL renderer; the screenshot's pixels are checked. The sheet, font and texts are
built by tvhtool from sources made here, read once as loose files and once
packed into a bundle. Usage: res_draw_test.py PROGRAM TVHTOOL SHADERS. Run
under xvfb-run with TARVENHOLT_DEBUG=1 and TARVENHOLT_HEADLESS=1."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tvhtest import check, check_pixels, for_each_renderer, pixel, read_png, run_program, write_png  # noqa: E402


def tool(tvhtool, *args):
    p = subprocess.run([tvhtool] + list(args), capture_output=True, text=True)
    check(p.returncode == 0, "tvhtool %s: %s" % (" ".join(args), p.stderr))


SCRIPT = """
local format, tostring = _G.string.format, _G.tostring
function say(fmt, ...) print(format(fmt, ...) .. "\\n") end
function updateValues() end
function gameResumed() end
function gamePaused() end
function update(dt) end
function createStartUpAssets()
    local ok, message = _G.pcall(res.createSpriteSheet, "art/cut.dat")
    say("cut %s", tostring(message))
    res.createSpriteSheet("art/things.dat")
    res.createBitmapFont("fonts/big.fnt")
    res.createTextGroupSet("loc/TEXTS_BASIC.dat")
    res.useFont("big")
end
function draw()
    res.drawSprite("red", 10, 10, "TOP", "LEFT")
    res.drawSprite("blue", 60, 20)
    res:drawSprite("red", 80, 60, "LEFT", "TOP", 32, 8)
    res.drawString("TEXTS_BASIC", "BAR", 10, 90, "LEFT", "BOTTOM")
    if not reported then
        reported = true
        local w, h = res.getSpriteBounds("red")
        local px, py = res:getSpritePivot("blue")
        say("bounds %d %d pivot %d %d", w, h, px, py)
        say("text %s width %d ascent %d descent %d", res.getString("TEXTS_BASIC", "BAR"),
            res.getStringWidth(res.getString("TEXTS_BASIC", "BAR")), res.getFontMaxAscending(),
            res.getFontMaxDescending())
        say("locale %s", res.getLocale())
    end
end
"""


def main():
    program, tvhtool, shaders = sys.argv[1], sys.argv[2], sys.argv[3]
    tmp = tempfile.mkdtemp(prefix="res_draw_")
    data = os.path.join(tmp, "data")
    for d in ("src", "art", "fonts", "loc", "scripts", "plain"):
        os.makedirs(os.path.join(data, d), exist_ok=True)
    shutil.copytree(shaders, os.path.join(data, "shaders"))
    write_png(os.path.join(data, "src", "red.png"), 16, 16, (255, 0, 0, 255))
    write_png(os.path.join(data, "src", "blue.png"), 8, 8, (0, 0, 255, 255))
    with open(os.path.join(data, "src", "blue.pivot"), "w") as f:
        f.write("2 3\n")
    tool(tvhtool, "sheet", os.path.join(data, "src"), os.path.join(data, "art", "things.dat"))
    tool(tvhtool, "font", "--size", "20", "--chars", "IBAR", os.path.join(data, "fonts", "big.fnt"))
    with open(os.path.join(tmp, "texts.lua"), "w") as f:
        f.write('languages = {"en_EN"}\ntexts = { BAR = { en_EN = "III" } }\n')
    tool(tvhtool, "texts", os.path.join(tmp, "texts.lua"), os.path.join(data, "loc", "TEXTS_BASIC.dat"))

    plain = os.path.join(data, "plain")
    with open(os.path.join(plain, "gamelogic.lua"), "w") as f:
        f.write(SCRIPT)
    for name in ("starLimits.lua", "loadlist.lua"):
        with open(os.path.join(plain, name), "w") as f:
            f.write("\n")
    scripts = os.path.join(data, "scripts")
    for name in ("gamelogic.lua", "starLimits.lua", "loadlist.lua"):
        tool(tvhtool, "encrypt", "--key", "script", os.path.join(plain, name), os.path.join(scripts, name))

    for_each_renderer(lambda renderer: check_loose(program, tmp, renderer))
    # The same data packed: the art, font and texts exist only inside the
    # bundle's data file, and one entry runs past the end of that file.
    pack(tvhtool, data, os.path.join(tmp, "packed"))
    for_each_renderer(lambda renderer: check_bundle(program, tmp, renderer))
    shutil.rmtree(tmp, ignore_errors=True)
    print("PASS")


def write_config(tmp, renderer):
    config = os.path.join(tmp, "config.lua")
    with open(config, "w") as f:
        f.write('name = "res test"\nwidth = 128\nheight = 96\nrenderer = { "%s" }\n'
                'publisher = "TvhTest"\nproduct = "Res"\ndatapath = "data/"\nscriptPath = "scripts"\n'
                'deviceModel = "desktop"\n' % renderer)
    return config


def check_loose(program, tmp, renderer):
    err = run_and_check(program, write_config(tmp, renderer), tmp, "loose files")
    check("cut " in err and "Failed to open" in err.split("cut ", 1)[1].splitlines()[0],
          "missing loose file not reported: %s" % err)


def check_bundle(program, tmp, renderer):
    err = run_and_check(program, write_config(tmp, renderer), tmp, "bundle")
    check("Can't find bundle" not in err, "bundle not installed: %s" % err)
    cut = err.split("cut ", 1)[1].splitlines()[0] if "cut " in err else ""
    check("Unexpected end of file in" in cut and "art/cut.dat" in cut,
          "entry past the end of its data file not reported: %r" % cut)


def pack(tvhtool, data, packed):
    """Moves the art, font and texts into a bundle whose index has an entry
    running past the end of its data file."""
    for d in ("art", "fonts", "loc"):
        shutil.move(os.path.join(data, d), os.path.join(packed, d))
    tool(tvhtool, "bundle", packed, data)
    index = os.path.join(data, "bundleIndex.idx")
    size = os.path.getsize(os.path.join(data, "data0.dat"))
    with open(index, "a") as f:
        f.write("data0.dat,art/cut.dat,0,%d\n" % (size + 100))


def run_and_check(program, config, tmp, label):
    """Runs two frames and checks the report and the picture; returns stderr."""
    shot = os.path.join(tmp, "shot.png")
    if os.path.exists(shot):
        os.remove(shot)
    p = run_program(program, config, tmp, frames=2, fixed_dt=0.025, screenshot=shot)
    check(p.returncode == 0, "%s: exit code %d: %s" % (label, p.returncode, p.stderr))
    err = p.stderr
    check("bounds 16 16 pivot 2 3" in err, "bounds and pivot not reported: %s" % err)
    check("locale en_EN" in err, "start-up locale not en_EN: %s" % err)
    words = [l for l in err.splitlines() if l.startswith("text ")]
    check(words and words[0].startswith("text III width "), "string not reported: %s" % err)
    parts = words[0].split()
    width, ascent, descent = int(parts[3]), int(parts[5]), int(parts[7])
    check(width > 6 and ascent > 10, "odd font metrics %r" % words[0])

    w, h, rows = read_png(shot)
    check((w, h) == (128, 96), "screenshot size %dx%d" % (w, h))

    check_pixels(rows, [
        ((18, 18), (255, 0, 0), "red sprite drawn with its top-left at (10, 10)"),
        ((11, 11), (255, 0, 0), "red sprite's top-left corner"),
        ((8, 8), (0, 0, 0), "nothing above-left of the red sprite"),
        ((28, 18), (0, 0, 0), "nothing right of the red sprite"),
        ((61, 20), (0, 0, 255), "blue sprite around its pivot (60, 20)"),
        ((59, 18), (0, 0, 255), "blue sprite's top-left at (58, 17)"),
        ((67, 20), (0, 0, 0), "nothing right of the blue sprite"),
        ((110, 63), (255, 0, 0), "scaled red sprite 32 wide, 8 tall at (80, 60)"),
        ((110, 70), (0, 0, 0), "scaled sprite is only 8 tall"),
    ], tolerance=8)

    # The string: white ink between the baseline (90 - descent) and the
    # ascent above it, from x = 10 to 10 + width; none outside that box.
    base = 90 - descent
    inside = [(x, y) for y in range(base - ascent, base) for x in range(10, 10 + width)]
    lit = [(x, y) for x, y in inside if min(pixel(rows, x, y)) > 200]
    check(len(lit) >= 3 * 8, "too little text ink (%d pixels) in the box %r" % (len(lit), (10, base - ascent, width)))
    stray = [(x, y) for y in range(70, 96) for x in range(0, 60)
             if (x, y) not in set(inside) and max(pixel(rows, x, y)) > 60]
    check(not stray, "%s: ink outside the text box: %r" % (label, stray[:5]))
    return err


main()
