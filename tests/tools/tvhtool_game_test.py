#!/usr/bin/env python3
"""tvhtool's game commands: help for every command, `new` and `build` with
their refusals, a script error caught at build time, a rebuild that drops
what the source no longer has, and --check on the result.
Usage: tvhtool_game_test.py TVHTOOL TARVENHOLT."""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tvhtest import check  # noqa: E402


def run(*args, cwd=None):
    return subprocess.run(list(args), capture_output=True, text=True, timeout=120, cwd=cwd)


def check_help(tvhtool):
    p = run(tvhtool, "--help")
    check(p.returncode == 0, "tvhtool --help: exit code %d" % p.returncode)
    names = re.findall(r"^  (\w+) ", p.stdout, re.M)
    check({"new", "build", "sheet", "level", "encrypt"} <= set(names), "commands listed: %r" % names)
    for name in names:
        for form in ([name, "--help"], ["help", name]):
            h = run(tvhtool, *form)
            check(h.returncode == 0, "tvhtool %s: exit code %d" % (" ".join(form), h.returncode))
            check(h.stdout.startswith("usage: tvhtool %s " % name), "tvhtool %s: %r" % (" ".join(form), h.stdout))
            example = h.stdout.split("example:\n", 1)
            check(len(example) == 2 and example[1].lstrip().startswith("tvhtool " + name + " "),
                  "tvhtool %s --help has no example of itself:\n%s" % (name, h.stdout))
    bad = run(tvhtool, "help", "nothing")
    check(bad.returncode == 2 and "unknown command 'nothing'" in bad.stderr, "help of an unknown command")


def check_svg_sheet_and_programs(tvhtool, game, out):
    """A sheet drawn from SVG with a pivot, outside programs writing into the data folder, a font with
    several ranges and a folder of text sets, built with SRC and OUT given relative to the working folder;
    a rebuild draws again only what changed and runs a program with inputs only when they changed."""
    os.makedirs(os.path.join(game, "art"))
    dot = os.path.join(game, "art", "dot.svg")
    with open(dot, "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="8" height="4"><rect width="8" height="4" '
                'fill="#ff0000"/></svg>\n')
    description = os.path.join(game, "build.lua")
    with open(description) as f:
        original = f.read()
    counting = 'echo x >> \\"$1/runs.txt\\"; mkdir -p \\"$2\\"; echo made > \\"$2/made.txt\\"'
    with open(description, "a") as f:
        f.write('sheets[#sheets + 1] = { from = "art", to = "images/art.dat", svg = { dot = { "dot.svg", 20, 10, 3, 4 } } }\n'
                'run = { { "sh", "-c", "echo made > \\"$1/made.txt\\"", "sh", "{data}" },\n'
                '        { "sh", "-c", "%s", "sh", "{out}", "{data}/made", inputs = { "art" }, output = "made" } }\n'
                'fonts[#fonts + 1] = { to = "fonts/latin.fnt", size = 12, ranges = { "32-126", "160-255" } }\n'
                'texts[#texts + 1] = { from = "lang", to = "texts" }\n' % counting)
    os.makedirs(os.path.join(game, "lang"))
    for name in ("menu.lua", "level_end.lua"):
        with open(os.path.join(game, "lang", name), "w") as f:
            f.write('languages = { "en_EN", "de_DE" }\ntexts = { PLAY = { en_EN = "Play", de_DE = "Spielen" } }\n')

    def build():
        p = run(tvhtool, "build", os.path.basename(game), os.path.basename(out), cwd=os.path.dirname(game))
        check(p.returncode == 0, "build with an SVG sheet: %s" % p.stderr)
        check(open(os.path.join(out, "data", "made", "made.txt")).read() == "made\n", "the cached program's output")
        return p.stdout, open(os.path.join(out, "runs.txt")).read().count("x")

    stdout, runs = build()
    check(re.search(r"latin\.fnt: 191 glyphs", stdout), "the font lacks its second range:\n%s" % stdout)
    for name in ("MENU.dat", "LEVEL_END.dat", "TEXTS_BASIC.dat"):
        check(os.path.exists(os.path.join(out, "data", "texts", name)), "text set %s not built" % name)
    with open(os.path.join(out, "data", "images", "art.dat"), "rb") as f:
        sheet = f.read()
    at = sheet.find(b"\x00\x03dot")
    check(at > 0, "the sheet has no sprite dot")
    x, y, w, h, px, py = struct.unpack(">6h", sheet[at + 5:at + 17])
    check((w, h, px, py) == (20, 10, 3, 4), "sprite dot: size %dx%d, pivot %d %d" % (w, h, px, py))
    with open(os.path.join(out, "data", "made.txt")) as f:
        check(f.read() == "made\n", "the outside program did not write into the data folder")
    check(not os.path.exists(os.path.join(out, ".tvhtool-sprites")), "the drawn images were left behind")
    check(runs == 1 and "svg: 1 sprites drawn" in stdout, "first build: %d runs\n%s" % (runs, stdout))

    stdout, runs = build()
    check(runs == 1 and "svg: 0 sprites drawn, 1 unchanged" in stdout, "unchanged rebuild: %d runs\n%s" % (runs, stdout))
    later = os.path.getmtime(dot) + 10
    os.utime(dot, (later, later))
    stdout, runs = build()
    check(runs == 2 and "svg: 1 sprites drawn" in stdout, "rebuild after an edit: %d runs\n%s" % (runs, stdout))

    with open(description, "w") as f:
        f.write(original)
    shutil.rmtree(os.path.join(game, "lang"))


def check_new_and_build(tvhtool, program, tmp):
    game, out = os.path.join(tmp, "game"), os.path.join(tmp, "game-build")
    p = run(tvhtool, "new", game)
    check(p.returncode == 0, "new: %s" % p.stderr)
    again = run(tvhtool, "new", game)
    check(again.returncode == 1 and "is not empty" in again.stderr, "new into a full folder: %r" % again.stderr)
    with open(os.path.join(game, "config.lua")) as f:
        check('name = "game"' in f.read(), "the game is named after its folder")

    same = run(tvhtool, "build", game, game)
    check(same.returncode == 1 and "apart from SRC" in same.stderr, "build into SRC: %r" % same.stderr)

    p = run(tvhtool, "build", game, out)
    check(p.returncode == 0, "build: %s" % p.stderr)
    c = run(program, "--check", out)
    check(c.returncode == 0 and "13 of 13 engine callbacks defined, 0 problems" in c.stdout,
          "check of the new game: %s%s" % (c.stdout, c.stderr))

    check_svg_sheet_and_programs(tvhtool, game, out)

    # A second level, then gone again: the rebuild must not keep it.
    level2 = os.path.join(game, "levels", "level2.lua")
    with open(level2, "w") as f:
        f.write("world = {}\n")
    check(run(tvhtool, "build", game, out).returncode == 0, "build with level2")
    check(os.path.exists(os.path.join(out, "data", "levels", "level2.lua")), "level2 built")
    os.remove(level2)
    check(run(tvhtool, "build", game, out).returncode == 0, "build without level2")
    check(not os.path.exists(os.path.join(out, "data", "levels", "level2.lua")), "a removed level stays in the build")

    # A syntax error stops the build with the file and line.
    logic = os.path.join(game, "scripts", "gamelogic.lua")
    with open(logic) as f:
        good = f.read()
    with open(logic, "w") as f:
        f.write(good + "\nfunction broken(\n")
    p = run(tvhtool, "build", game, out)
    check(p.returncode == 1 and re.search(r"scripts/gamelogic\.lua:\d+: <name> or '\.\.\.' expected", p.stderr),
          "build of a broken script: %r" % p.stderr)

    # A data folder the tool did not make is not replaced.
    foreign = os.path.join(tmp, "foreign")
    os.makedirs(os.path.join(foreign, "data"))
    with open(os.path.join(foreign, "data", "keep.txt"), "w") as f:
        f.write("mine")
    with open(logic, "w") as f:
        f.write(good)
    p = run(tvhtool, "build", game, foreign)
    check(p.returncode == 1 and "was not made by tvhtool build" in p.stderr, "foreign data folder: %r" % p.stderr)
    check(os.path.exists(os.path.join(foreign, "data", "keep.txt")), "the foreign folder was touched")

    # Bundled: only the bundle and the mark are left in the data folder.
    with open(os.path.join(game, "build.lua")) as f:
        text = f.read()
    with open(os.path.join(game, "build.lua"), "w") as f:
        f.write(text.replace("bundle = false", "bundle = true"))
    check(run(tvhtool, "build", game, out).returncode == 0, "bundled build")
    check(sorted(os.listdir(os.path.join(out, "data"))) == [".tvhtool-build", "bundleIndex.idx", "data0.dat"],
          "bundled data folder: %r" % os.listdir(os.path.join(out, "data")))
    c = run(program, "--check", out)
    check(c.returncode == 0 and "21 scripts compiled" in c.stdout, "check of the bundled game: %s%s" % (c.stdout, c.stderr))


def main():
    tvhtool, program = sys.argv[1], sys.argv[2]
    check_help(tvhtool)
    with tempfile.TemporaryDirectory() as tmp:
        check_new_and_build(tvhtool, program, tmp)
    print("PASS")


if __name__ == "__main__":
    main()
