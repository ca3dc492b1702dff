#!/usr/bin/env python3
"""Installs the build into a temporary DESTDIR, as `make install` does, and
uses what was installed: the program started without arguments plays the
installed demo, the menu entry and its icon are there, the man pages name
every option and command, and the installed tvhtool makes a game on its own.
Usage: install_test.py BUILD_DIR. Run under xvfb-run."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tvhtest import check, program_env, read_png  # noqa: E402

FILES = [
    "usr/bin/tarvenholt", "usr/bin/tvhtool", "usr/share/tarvenholt/game/config.lua",
    "usr/share/tarvenholt/game/data/scripts/gamelogic.lua", "usr/share/applications/tarvenholt.desktop",
    "usr/share/icons/hicolor/scalable/apps/tarvenholt.svg", "usr/share/icons/hicolor/128x128/apps/tarvenholt.png",
    "usr/share/man/man6/tarvenholt.6", "usr/share/man/man1/tvhtool.1",
    "usr/share/doc/tarvenholt/making-a-game.md", "usr/share/doc/tarvenholt/scripting-api.md",
]


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=120, **kw)


def check_desktop_entry(path):
    with open(path) as f:
        lines = f.read().splitlines()
    check(lines[0] == "[Desktop Entry]", "the desktop file starts with %r" % lines[0])
    entry = dict(line.split("=", 1) for line in lines[1:] if "=" in line)
    for key, value in (("Type", "Application"), ("Exec", "tarvenholt"), ("Icon", "tarvenholt"), ("Terminal", "false")):
        check(entry.get(key) == value, "desktop file: %s=%r" % (key, entry.get(key)))
    check("Game" in entry.get("Categories", "").split(";"), "desktop file: not in the Game category")


def check_man_pages(root, program, tvhtool):
    def page(name):
        with open(os.path.join(root, name)) as f:
            return f.read().replace("\\-", "-")
    tarvenholt_page, tvhtool_page = page("usr/share/man/man6/tarvenholt.6"), page("usr/share/man/man1/tvhtool.1")
    options = [w for w in run([program, "--help"]).stdout.split() if w.startswith("--")]
    check(len(options) >= 6, "tarvenholt --help lists %r" % options)
    for option in options:
        check(option in tarvenholt_page, "tarvenholt(6) does not describe %s" % option)
    commands = [l.split()[0] for l in run([tvhtool, "--help"]).stdout.splitlines() if l.startswith("  ") and
                not l.startswith("   ")]
    check(len(commands) >= 13, "tvhtool --help lists %r" % commands)
    for command in commands:
        check(".BI %s " % command in tvhtool_page, "tvhtool(1) does not describe %s" % command)


def main():
    build = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        dest = os.path.join(tmp, "dest")
        p = run(["cmake", "--install", build, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=dest))
        check(p.returncode == 0, "cmake --install failed:\n%s%s" % (p.stdout, p.stderr))
        for name in FILES:
            check(os.path.isfile(os.path.join(dest, name)), "not installed: " + name)
        check(not os.path.exists(os.path.join(dest, "usr/share/tarvenholt/game/art")), "build leftovers installed")
        program, tvhtool = os.path.join(dest, "usr/bin/tarvenholt"), os.path.join(dest, "usr/bin/tvhtool")
        check_desktop_entry(os.path.join(dest, "usr/share/applications/tarvenholt.desktop"))
        check_man_pages(dest, program, tvhtool)

        # No argument: the installed demo, from a folder that has nothing of it.
        elsewhere = os.path.join(tmp, "elsewhere")
        os.makedirs(elsewhere)
        shot = os.path.join(tmp, "demo.png")
        p = run([program, "--frames", "20", "--fixed-dt", "0.0333", "--screenshot", shot], cwd=elsewhere,
                env=program_env(tmp))
        check(p.returncode == 0, "the installed program ended with %d:\n%s" % (p.returncode, p.stderr))
        width, height, rows = read_png(shot)
        colours = {rows[y][x * 4:x * 4 + 3] for y in range(0, height, 16) for x in range(0, width, 16)}
        check((width, height) == (1024, 640) and len(colours) > 8,
              "the demo's frame is %dx%d with %d colours" % (width, height, len(colours)))
        c = run([program, "--check", os.path.join(dest, "usr/share/tarvenholt/game")])
        check(c.returncode == 0, "the installed demo does not pass --check:\n%s%s" % (c.stdout, c.stderr))

        # The installed tool carries its starting game.
        game = os.path.join(tmp, "mine")
        for args in ([tvhtool, "new", game], [tvhtool, "build", game, game + "-build"],
                     [program, "--check", game + "-build"]):
            p = run(args, cwd=tmp)
            check(p.returncode == 0, "%s failed:\n%s%s" % (" ".join(args), p.stdout, p.stderr))
    print("PASS")


if __name__ == "__main__":
    main()
