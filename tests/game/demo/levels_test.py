#!/usr/bin/env python3
"""One level of the demo game, untouched and then played: it loads, comes to
rest within 20 s of simulated time with no object leaving it and every pig
still there, and its stored throws (game/levels/levelN.throws), made through
the game's own launch code, win it; where they tap a bird for its trick, the
same throws without the taps do not. A change to the physics or to the level
that makes it unwinnable fails here.

Usage: levels_test.py PROGRAM TVHTOOL GAME_DIR LEVEL. Run under xvfb-run."""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from tvhtest import check  # noqa: E402
import demogame  # noqa: E402


def main():
    program, tvhtool, game_dir, level = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    throws = demogame.read_throws(level)
    check(throws, "level %d has no stored throws" % level)
    tmp = tempfile.mkdtemp(prefix="level%d_" % level)
    # Where the throws use a bird's trick, the same throws without it must
    # not win: the level needs the trick.
    plain = [t[:2] for t in throws]
    tricky = plain != throws
    attempts = [throws, plain] if tricky else [throws]
    rc, lines, err = demogame.play_level(program, tvhtool, game_dir, tmp, level, attempts)
    check(rc == 0, "exit code %d: %s" % (rc, err[-2000:]))
    for bad in ("Could not load", "could not be prepared", "Unknown definition", "Error"):
        check(bad not in err, "%r in the output: %s" % (bad, err[-2000:]))
    check(lines and lines[0].startswith("pigs "), "the level did not start: %s" % err[-2000:])
    pigs = int(lines[0].split()[1])
    check(pigs > 0, "level %d has no pigs" % level)
    left = [line for line in lines if line.startswith("left the level")]
    check(not left, "untouched, level %d lost objects: %s" % (level, left))
    settled = [line for line in lines if line.startswith("settled ")]
    check(settled and settled[0].startswith("settled true"),
          "level %d does not come to rest within %d s: %s" % (level, demogame.SETTLE_LIMIT, settled))
    check(settled[0].endswith("pigs %d" % pigs), "pigs died with no throw: %s" % settled[0])
    result = [line for line in lines if line.startswith("attempt 1 ")]
    check(result and " won " in result[0], "level %d was not won by its throws %r: %s"
          % (level, throws, result or err[-1500:]))
    if tricky:
        without = [line for line in lines if line.startswith("attempt 2 ")]
        check(without and " won " not in without[0], "level %d is won without the birds' tricks too: %s"
              % (level, without or err[-1500:]))
    print("level %d: %s; %s" % (level, settled[0], result[0]))
    shutil.rmtree(tmp, ignore_errors=True)
    print("PASS")


main()
