#!/usr/bin/env python3
"""Damaged data files against the real program. For each kind of file the
demo game ships, a copy of the game gets that file truncated, with bytes
flipped, with its header zeroed or with junk appended, and runs headless for a
few frames (a throw and a level switch included). Each run must either play on
(exit 0, no error box) or stop with an error box and a non-zero exit, within
the time limit: never a signal, a hang, or exit 0 after an error box.

Damaged saves (settings.lua, highscores.lua) must not stop the game at all, and
a save that did not load must be kept as a copy before anything replaces it.

Usage: corruption_sweep.py PROGRAM TVHTOOL GAME_DIR [SEED]. Run under xvfb-run.
The seed picks the files of a kind and every damage; a failure names it."""
import concurrent.futures
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tvhtest import check, fail, program_env  # noqa: E402

PUBLISHER, PRODUCT = "TvhTest", "Sweep"
FRAMES = 6
TIME_LIMIT = 20
WORKERS = 2
ERROR_CAPTION = "Error!"
LOAD_FAILED = "Persistent file loading failed."
KEPT_SUFFIX = ".unreadable"
SANITIZER_REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")
SPACE, KEY_N = 37, 14
# A throw, then the next level, so that the second level file is read too.
EVENTS = "1 key %d down\n2 key %d up\n3 key %d down\n4 key %d up\n" % (SPACE, SPACE, KEY_N, KEY_N)
DEFINITIONS = ["materials", "damagefactors", "pigs", "levelgoals", "scoreobjects", "birds", "blocks_hazard",
               "blocks_wood", "blocks_stone", "blocks_glass", "blocks_misc", "blocks_static",
               "blocks_staticfragile", "blocks_decorations", "themes", "groups", "particles"]
HIGHSCORES = b'best = 31200\nlevels = {\n    ["level1"] = 12000,\n    ["level2"] = 19200,\n}\nplayer = "ada"\n'


def damages(rng, data):
    """The four damages of one file, as (name, bytes); positions and junk come
    from rng."""
    n = len(data)
    flipped = bytearray(data)
    for _ in range(rng.randint(1, 8)):
        if n:
            flipped[rng.randrange(n)] ^= rng.randint(1, 255)
    header = min(n, rng.choice([4, 16, 64]))
    junk = bytes(rng.randrange(256) for _ in range(rng.randint(1, 4096)))
    return [("truncated", data[:rng.randrange(n)] if n else data),
            ("flipped", bytes(flipped)),
            ("zeroed header", b"\0" * header + data[header:]),
            ("junk appended", data + junk)]


class Sweep:
    def __init__(self, program, tvhtool, game_dir, tmp, seed):
        self.program, self.tvhtool, self.tmp = program, tvhtool, tmp
        self.rng = random.Random(seed)
        self.loose = os.path.join(tmp, "loose")
        self.bundled = os.path.join(tmp, "bundled")
        shutil.copytree(game_dir, self.loose, ignore=shutil.ignore_patterns("art"))
        with open(os.path.join(self.loose, "config.lua"), "a") as f:
            # Small, unpaced and not single-instance: the runs go two at a time.
            f.write('\nsingleton = false\nwidth = 256\nheight = 160\nframerate = 0\n'
                    'publisher = "%s"\nproduct = "%s"\n' % (PUBLISHER, PRODUCT))
        self.make_bundled()
        self.saves = self.make_saves()

    def tool(self, *args):
        p = subprocess.run([self.tvhtool] + list(args), capture_output=True, text=True, timeout=60)
        check(p.returncode == 0, "tvhtool %s: %s" % (" ".join(args), p.stderr))

    def make_bundled(self):
        """The same game with its data (all but the shaders) packed into a bundle."""
        shutil.copytree(self.loose, self.bundled)
        data, packed = os.path.join(self.bundled, "data"), os.path.join(self.tmp, "packed")
        for d in ("images", "fonts", "texts", "levels", "scripts"):
            shutil.move(os.path.join(data, d), os.path.join(packed, d))
        self.tool("bundle", packed, data)
        shutil.rmtree(packed)

    def make_saves(self):
        """Good settings.lua (from a run's shutdown save) and highscores.lua."""
        saves = os.path.join(self.tmp, "saves")
        os.makedirs(saves)
        plain = os.path.join(self.tmp, "highscores.txt")
        with open(plain, "wb") as f:
            f.write(HIGHSCORES)
        self.tool("encrypt", "--key", "save", plain, os.path.join(saves, "highscores.lua"))
        rc, err, app_data = self.run("baseline", self.loose, saves)
        check(rc == 0 and ERROR_CAPTION not in err.splitlines(), "the undamaged game failed (%d): %s" % (rc, err))
        shutil.copy(os.path.join(app_data, "settings.lua"), os.path.join(saves, "settings.lua"))
        # With both saves in place, nothing may go wrong in either variant.
        for variant, game in (("loose", self.loose), ("bundled", self.bundled)):
            rc, err, _ = self.run("baseline " + variant, game, saves)
            check(rc == 0, "the undamaged %s game failed (%d): %s" % (variant, rc, err[-3000:]))
            for line in ("Could not load", "could not be prepared", LOAD_FAILED, ERROR_CAPTION + "\n"):
                check(line not in err, "the undamaged %s game said %r: %s" % (variant, line, err[-3000:]))
            check(("Can't find bundle" in err) == (variant == "loose"), "%s: bundle found or not: %s" % (variant, err))
        return saves

    def run(self, name, game, saves):
        """Runs game with a copy of the saves; returns (exit code, stderr, the
        application-data folder). A hang fails the sweep."""
        work = os.path.join(self.tmp, "runs", name.replace(" ", "_").replace("/", "_"))
        os.makedirs(work)
        app_data = os.path.join(work, "xdg", PUBLISHER, PRODUCT)
        shutil.copytree(saves, app_data)
        events = os.path.join(work, "events.txt")
        with open(events, "w") as f:
            f.write(EVENTS)
        env = program_env(work, TARVENHOLT_EVENTS=events, TARVENHOLT_DEBUG="1")
        cmd = [self.program, "--frames", str(FRAMES), "--fixed-dt", "0.05", os.path.join(game, "config.lua")]
        try:
            p = subprocess.run(cmd, capture_output=True, timeout=TIME_LIMIT, env=env, cwd=work)
        except subprocess.TimeoutExpired:
            return None, "no end within %d s" % TIME_LIMIT, app_data
        return p.returncode, p.stderr.decode("utf-8", "replace"), app_data

    def cases(self):
        """(kind, variant, path below the game or the saves) of every file to damage."""
        scripts = "data/scripts/"
        shaders = sorted(os.listdir(os.path.join(self.loose, "data", "shaders")))
        pick = self.rng.choice
        return [
            ("script", "loose", scripts + pick(["gamelogic.lua", "loadlist.lua", "starLimits.lua"])),
            ("definitions", "loose", scripts + pick(DEFINITIONS) + ".lua"),
            ("level", "loose", "data/levels/level1.lua"),
            ("level", "loose", "data/levels/level2.lua"),
            ("sprite sheet", "loose", "data/images/demo.dat"),
            ("image", "loose", "data/images/demo.png"),
            ("font", "loose", "data/fonts/hud.fnt"),
            ("font image", "loose", "data/fonts/hud.png"),
            ("text groups", "loose", "data/texts/TEXTS_BASIC.dat"),
            ("effect file", "loose", "data/shaders/" + pick([s for s in shaders if s.endswith(".fx")])),
            ("shader program", "loose", "data/shaders/" + pick([s for s in shaders if not s.endswith(".fx")])),
            ("bundle index", "bundled", "data/bundleIndex.idx"),
            ("bundle data", "bundled", "data/data0.dat"),
            ("save", "saves", "settings.lua"),
            ("save", "saves", "highscores.lua"),
        ]

    def prepare(self):
        """Every damaged copy, made up front so that the seed alone decides them."""
        jobs = []
        for kind, variant, path in self.cases():
            base = {"loose": self.loose, "bundled": self.bundled, "saves": self.saves}[variant]
            with open(os.path.join(base, path), "rb") as f:
                good = f.read()
            for damage, data in damages(self.rng, good):
                name = "%s %s %s" % (kind, path, damage)
                copy = os.path.join(self.tmp, "damaged", name.replace(" ", "_").replace("/", "_"))
                shutil.copytree(base, copy)
                with open(os.path.join(copy, path), "wb") as f:
                    f.write(data)
                if variant == "saves":
                    jobs.append((name, self.loose, copy, path, data))
                else:
                    jobs.append((name, copy, self.saves, None, None))
        return jobs

    def verdict(self, job):
        """What is wrong with one damaged run; None when it behaved."""
        name, game, saves, save_name, damaged = job
        rc, err, app_data = self.run(name, game, saves)
        boxed = ERROR_CAPTION in err.splitlines()
        if rc is None:
            return "hang: " + err
        if rc < 0:
            return "killed by %s: %s" % (signal.Signals(-rc).name, err[-1500:])
        # A sanitizer build (the program may be one) reports what did not crash.
        for report in SANITIZER_REPORTS:
            if report in err:
                return "sanitizer report: %s" % err[err.index(report):][:3000]
        if rc == 0 and boxed:
            return "exit 0 after an error box: %s" % err[-1500:]
        if rc != 0 and not boxed:
            return "exit %d without an error message: %s" % (rc, err[-1500:])
        if save_name is None:
            return None
        if rc != 0:
            return "a damaged save stopped the game (exit %d): %s" % (rc, err[-1500:])
        # An empty file holds nothing to keep.
        if LOAD_FAILED in err and damaged:
            kept = os.path.join(app_data, save_name + KEPT_SUFFIX)
            if not os.path.exists(kept):
                return "the save that did not load (%d bytes) was not kept" % len(damaged)
            with open(kept, "rb") as f:
                if f.read() != damaged:
                    return "the kept copy differs from the save that did not load"
        return None


def main():
    program, tvhtool, game_dir = sys.argv[1:4]
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 22
    print("seed %d" % seed)
    with tempfile.TemporaryDirectory() as tmp:
        sweep = Sweep(program, tvhtool, game_dir, tmp, seed)
        jobs = sweep.prepare()
        with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
            verdicts = list(pool.map(sweep.verdict, jobs))
        faults = [(job[0], v) for job, v in zip(jobs, verdicts) if v]
        for name, v in faults:
            print("%s: %s" % (name, v))
        print("%d damaged runs, %d faults" % (len(jobs), len(faults)))
        if faults:
            fail("%d of %d damaged runs misbehaved (seed %d)" % (len(faults), len(jobs), seed))
    print("PASS")


if __name__ == "__main__":
    main()
