#!/usr/bin/env python3
"""The engine's Debian package, made from this build as `make package` makes
it: its control fields (Depends holds the package of every library the
engine loads and nothing for building), its files, lintian without errors,
and the program unpacked from it playing the unpacked demo headless.
Usage: engine_deb_test.py SOURCE_DIR BUILD_DIR. Run under xvfb-run."""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tvhtest import check, program_env, read_png  # noqa: E402

FILES = [
    "usr/games/tarvenholt", "usr/bin/tvhtool", "usr/share/tarvenholt/game/config.lua",
    "usr/share/tarvenholt/game/data/scripts/gamelogic.lua", "usr/share/applications/tarvenholt.desktop",
    "usr/share/icons/hicolor/scalable/apps/tarvenholt.svg", "usr/share/icons/hicolor/128x128/apps/tarvenholt.png",
    "usr/share/man/man6/tarvenholt.6.gz", "usr/share/man/man1/tvhtool.1.gz",
    "usr/share/doc/tarvenholt/copyright", "usr/share/doc/tarvenholt/changelog.gz",
    "usr/share/doc/tarvenholt/making-a-game.md", "usr/share/doc/tarvenholt/scripting-api.md",
]
# What a player's machine must never need for a game: headers and compilers.
BUILD_ONLY = re.compile(r"-dev$|^(gcc|g\+\+|cpp|clang|build-essential|make|cmake)(-[0-9.]+)?$")


def run(args, **kw):
    kw.setdefault("timeout", 300)
    return subprocess.run(args, capture_output=True, text=True, **kw)


def control_fields(deb):
    p = run(["dpkg-deb", "--field", deb])
    check(p.returncode == 0, "dpkg-deb --field: %s" % p.stderr)
    return dict(re.findall(r"^(\S+): (.*)$", p.stdout, re.M))


def depends_names(line):
    """The package names of a Depends line, alternatives included."""
    return {re.sub(r"\s*\(.*\)", "", alt).strip() for part in line.split(",") for alt in part.split("|")}


def needed_libraries(program):
    p = run(["objdump", "-p", program])
    check(p.returncode == 0, "objdump: %s" % p.stderr)
    return re.findall(r"^\s*NEEDED\s+(\S+)", p.stdout, re.M)


def owner_package(soname):
    """The package of the library in this machine's own library folder (not lib32's and the like)."""
    multiarch = run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"]).stdout.strip()
    p = run(["dpkg-query", "-S", "*/%s/%s" % (multiarch, soname)])
    check(p.returncode == 0 and multiarch, "no Debian package on this machine holds %s/%s" % (multiarch, soname))
    return p.stdout.split(":", 1)[0]


def check_control(fields, build, program):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        version = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", f.read(), re.M).group(1)
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    for key, value in (("Package", "tarvenholt"), ("Version", version), ("Architecture", arch)):
        check(fields.get(key) == value, "control field %s is %r, expected %r" % (key, fields.get(key), value))
    depends = depends_names(fields.get("Depends", ""))
    build_only = sorted(d for d in depends if BUILD_ONLY.search(d))
    check(not build_only, "Depends names packages for building: %r" % build_only)
    for soname in needed_libraries(program):
        package = owner_package(soname)
        check(package in depends, "the engine loads %s (package %s), which Depends lacks: %s" %
              (soname, package, fields.get("Depends")))
    check(int(fields.get("Installed-Size", "0")) > 1000, "Installed-Size %r" % fields.get("Installed-Size"))


def check_contents(deb):
    p = run(["dpkg-deb", "--contents", deb])
    check(p.returncode == 0, "dpkg-deb --contents: %s" % p.stderr)
    entries = [line.split() for line in p.stdout.splitlines()]
    paths = {e[-1].lstrip("./").rstrip("/") for e in entries}
    for name in FILES:
        check(name in paths, "the package lacks " + name)
    check(all(e[1] == "root/root" for e in entries), "files not owned by root")
    leftovers = [p for p in paths if ".tvhtool-" in p or p.endswith((".6", ".1"))]
    check(not leftovers, "build marks or uncompressed man pages in the package: %r" % leftovers)


def check_lintian(deb):
    p = run(["lintian", "--no-tag-display-limit", deb], timeout=600)
    errors = [line for line in p.stdout.splitlines() if line.startswith("E:")]
    check(not errors, "lintian reports errors:\n" + "\n".join(errors))
    check(p.returncode == 0, "lintian failed (exit code %d):\n%s%s" % (p.returncode, p.stdout, p.stderr))


def tree(folder):
    """Every file below folder with its size and modification time."""
    return {os.path.relpath(os.path.join(d, n), folder): (os.stat(os.path.join(d, n)).st_size,
                                                          os.stat(os.path.join(d, n)).st_mtime_ns)
            for d, _, names in os.walk(folder) for n in names}


def check_unpacked_run(deb, tmp):
    """The program from the package, started without arguments in a folder
    that has nothing of it, plays the demo from the package, saves into the
    data folder and writes nothing into its own files."""
    root = os.path.join(tmp, "root")
    p = run(["dpkg", "-x", deb, root])
    check(p.returncode == 0, "dpkg -x: %s" % p.stderr)
    before = tree(root)
    elsewhere = os.path.join(tmp, "elsewhere")
    os.makedirs(elsewhere)
    shot = os.path.join(tmp, "demo.png")
    p = run([os.path.join(root, "usr/games/tarvenholt"), "--frames", "20", "--fixed-dt", "0.0333", "--screenshot", shot],
            cwd=elsewhere, env=program_env(tmp), timeout=120)
    check(p.returncode == 0, "the unpacked program ended with %d:\n%s" % (p.returncode, p.stderr))
    width, height, rows = read_png(shot)
    colours = {rows[y][x * 4:x * 4 + 3] for y in range(0, height, 16) for x in range(0, width, 16)}
    check((width, height) == (1024, 640) and len(colours) > 8,
          "the demo's frame is %dx%d with %d colours" % (width, height, len(colours)))
    saves = os.path.join(tmp, "xdg", "Tarvenholt", "Tarvenholt Demo", "settings.lua")
    check(os.path.isfile(saves), "the demo saved no settings in the data folder")
    check(tree(root) == before, "the run changed the installed files")
    check(os.listdir(elsewhere) == [], "the run wrote into its working folder: %r" % os.listdir(elsewhere))


def main():
    source, build = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        p = run([os.path.join(source, "packaging", "make-deb"), build, os.path.join(tmp, "out")])
        check(p.returncode == 0, "make-deb failed:\n%s%s" % (p.stdout, p.stderr))
        deb = p.stdout.strip()
        check(re.search(r"/tarvenholt_[^/_]+_[a-z0-9]+\.deb$", deb) and os.path.isfile(deb), "package %r" % deb)
        check_control(control_fields(deb), build, os.path.join(build, "source", "main", "tarvenholt"))
        check_contents(deb)
        check_unpacked_run(deb, tmp)
        check_lintian(deb)
    print("PASS")


if __name__ == "__main__":
    main()
