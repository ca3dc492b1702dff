#!/usr/bin/env python3
"""No program loads Debian's shared libbox2d, neither directly nor through a
library it loads; those with physics carry the project's own Box2D build (with
its linear slop) inside.

Usage: box2d_link_test.py PHYSICS_PROGRAM... -- OTHER_PROGRAM..."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tvhtest import check  # noqa: E402


def run(args):
    p = subprocess.run(args, capture_output=True, text=True, timeout=120)
    check(p.returncode == 0, "%s failed: %s" % (" ".join(args), p.stderr))
    return p.stdout


def main():
    args = sys.argv[1:]
    split = args.index("--") if "--" in args else len(args)
    physics = args[:split]
    check(physics, "no program with physics given")
    for program in args[:split] + args[split + 1:]:
        name = os.path.basename(program)
        needed = [line for line in run(["readelf", "-d", program]).splitlines() if "(NEEDED)" in line]
        check(any("libc.so" in line for line in needed), "%s: no dynamic libraries listed: %s" % (name, needed))
        check(not any("box2d" in line for line in needed), "%s needs Debian's Box2D: %s" % (name, needed))
        loaded = run(["ldd", program])
        check("box2d" not in loaded, "%s loads a Box2D library:\n%s" % (name, loaded))
        if program in physics:
            symbols = run(["nm", "-C", "--defined-only", program])
            check(" b2World::Step(" in symbols, "%s does not contain Box2D's b2World::Step" % name)
        print("%s: %d libraries, none of them Box2D" % (name, len(needed)))
    print("PASS")


main()
