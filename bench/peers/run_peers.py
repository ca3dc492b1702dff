#!/usr/bin/env python3
"""Tarvenholt against LOVE 11.4 on the same scenes, in one run, under one Xvfb.

    run_peers.py BUILD_DIR [--only WORD] [--frames SHORT,LONG] [--repeat R]

Each scene runs in both engines twice, for SHORT and for LONG frames; the CPU
time (user + system, the whole process with its threads) of the two runs is
taken from the child's resource usage, and the difference divided by
LONG - SHORT frames is the cost of one frame with start-up and shut-down
cancelled. The engines take turns, and with --repeat R (default 2) each run
length keeps the smallest CPU time of R runs.
Prints one table: ms per frame of each engine and the ratio Tarvenholt / LOVE;
for the physics scenes also how many bodies each engine has awake at the end
of its longest run, to show that both simulations come to comparable rest.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))

# (label, scene, parameter variable, value, width, height)
SCENES = [
    ("physics N=100", "physics", "PEER_N", 100, 1280, 720),
    ("physics N=500", "physics", "PEER_N", 500, 1280, 720),
    ("physics N=2000", "physics", "PEER_N", 2000, 1280, 720),
    ("sprites K=1000", "sprites", "PEER_K", 1000, 1280, 720),
    ("sprites K=5000", "sprites", "PEER_K", 5000, 1280, 720),
    ("sprites K=20000", "sprites", "PEER_K", 20000, 1280, 720),
    ("empty 1280x720", "empty", "PEER_N", 0, 1280, 720),
    ("empty 64x64", "empty", "PEER_N", 0, 64, 64),
]

STEP = "0.033333335"  # one 1/30 s physics step a frame
RUN_LIMIT = 900  # seconds one engine run may take before it counts as hung

TVH_CONFIG = """name = "Tarvenholt peer benchmark"
width = %d
height = %d
fullscreen = false
showCursor = true
vsync = false
renderer = { "gl2", "gl1" }
singleton = false
publisher = "Tarvenholt"
product = "Tarvenholt Peers"
datapath = "data/"
scriptPath = "scripts"
levelPath = "levels"
imagePath = "images"
fontPath = "fonts"
audioPath = "sounds"
localizationPath = "texts"
deviceModel = "desktop"
"""


def read(path):
    with open(path) as f:
        return f.read()


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def run_checked(args):
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        sys.exit("run_peers: %s failed:\n%s" % (" ".join(args), result.stdout))


def make_sheet(work):
    """Four 32 x 32 sprites: loose PNGs for tvhtool, one 128 x 32 strip for LOVE."""
    loose = os.path.join(work, "sprites")
    os.makedirs(loose, exist_ok=True)
    colours = ["#d04020", "#2080d0", "#40b040", "#e0c020"]
    names = []
    for i, colour in enumerate(colours):
        name = os.path.join(loose, "s%d.png" % i)
        run_checked(["convert", "-size", "32x32", "xc:none", "-fill", colour, "-draw",
                     "roundrectangle 2,2 29,29 6,6", "-fill", "white", "-draw", "rectangle 12,4 19,12",
                     "PNG32:" + name])
        names.append(name)
    strip = os.path.join(work, "strip.png")
    run_checked(["convert"] + names + ["+append", "PNG32:" + strip])
    return loose, strip


def make_games(build, work):
    tvhtool = os.path.join(build, "tools", "tvhtool", "tvhtool")
    loose, strip = make_sheet(work)
    prelude = read(os.path.join(HERE, "scenes.lua"))
    for scene in ("physics", "sprites", "empty"):
        # Tarvenholt: scripts encrypted as the engine loads them, the standard shaders.
        game = os.path.join(work, "tvh", scene)
        plain = os.path.join(work, "tvh-src", scene)
        write(os.path.join(plain, "starLimits.lua"), "-- No levels to rate.\n")
        write(os.path.join(plain, "loadlist.lua"), "-- Nothing to preload.\n")
        write(os.path.join(plain, "gamelogic.lua"),
              prelude + read(os.path.join(HERE, "tvh", "common.lua")) + read(os.path.join(HERE, "tvh", scene + ".lua")))
        run_checked([tvhtool, "encrypt", "--key", "script", plain, os.path.join(game, "data", "scripts")])
        shutil.copytree(os.path.join(SOURCE, "game", "shaders"), os.path.join(game, "data", "shaders"),
                        dirs_exist_ok=True)
        if scene == "sprites":
            os.makedirs(os.path.join(game, "data", "images"), exist_ok=True)
            run_checked([tvhtool, "sheet", "--padding", "2", loose, os.path.join(game, "data", "images", "sheet.dat")])
        # LOVE: one main.lua with the same layout in front.
        love = os.path.join(work, "love", scene)
        write(os.path.join(love, "conf.lua"), read(os.path.join(HERE, "love", "conf.lua")))
        write(os.path.join(love, "main.lua"), prelude + read(os.path.join(HERE, "love", "frames.lua")) +
              read(os.path.join(HERE, "love", scene, "main.lua")))
        if scene == "sprites":
            shutil.copy(strip, os.path.join(love, "sheet.png"))


AWAKE = re.compile(r"bodies (\d+) awake (\d+)")


def cpu_seconds(args, env, cwd, awake=None):
    """Runs one engine to its end; the CPU seconds of the process and its
    threads. A physics scene prints its bodies at the end; with awake, a
    dict, "awake/bodies" is stored there under the run's frame count."""
    with tempfile.TemporaryFile() as log:
        child = subprocess.Popen(args, env=env, cwd=cwd, stdout=log, stderr=subprocess.STDOUT)
        # A script error leaves LOVE on its error screen, which never quits.
        watchdog = threading.Timer(RUN_LIMIT, child.kill)
        watchdog.start()
        _, status, usage = os.wait4(child.pid, 0)
        watchdog.cancel()
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            log.seek(0)
            sys.exit("run_peers: %s exited with %d:\n%s" %
                     (" ".join(args), child.returncode, log.read().decode(errors="replace")[-2000:]))
        if awake is not None:
            log.seek(0)
            found = AWAKE.findall(log.read().decode(errors="replace"))
            awake[env["PEER_FRAMES"]] = "%s/%s" % (found[-1][1], found[-1][0]) if found else "?"
    return usage.ru_utime + usage.ru_stime


def engine_runs(build, work, scene, var, value, width, height):
    base = dict(os.environ)
    base.update({"LIBGL_ALWAYS_SOFTWARE": "1", "SDL_AUDIODRIVER": "dummy", "TARVENHOLT_HEADLESS": "1",
                 "XDG_DATA_HOME": os.path.join(work, "saves"), var: str(value),
                 "PEER_WIDTH": str(width), "PEER_HEIGHT": str(height), "PEER_REPORT": "1"})
    tvh_game = os.path.join(work, "tvh", "%s-%dx%d" % (scene, width, height))
    if not os.path.isdir(tvh_game):
        shutil.copytree(os.path.join(work, "tvh", scene), tvh_game)
        write(os.path.join(tvh_game, "config.lua"), TVH_CONFIG % (width, height))
    program = os.path.join(build, "source", "main", "tarvenholt")
    # Bodies awake at the end of each run length, per engine.
    awake = ({}, {}) if scene == "physics" else (None, None)

    def tvh(frames):
        env = dict(base, PEER_FRAMES=str(frames))
        args = [program, "--frames", str(frames), "--fixed-dt", STEP, os.path.join(tvh_game, "config.lua")]
        return cpu_seconds(args, env, tvh_game, awake[0])

    def love(frames):
        env = dict(base, PEER_FRAMES=str(frames))
        return cpu_seconds(["love", os.path.join(work, "love", scene)], env, work, awake[1])

    return tvh, love, awake


def per_frame(engines, short, long, repeat):
    """ms per frame of each engine. The engines take turns, so that a busy
    moment of the machine falls on both; each run length keeps its smallest
    CPU time over the repeats, the least disturbed figure."""
    best = [[None, None] for _ in engines]
    for _ in range(repeat):
        for slot, frames in enumerate((short, long)):
            for i, run in enumerate(engines):
                seconds = run(frames)
                if best[i][slot] is None or seconds < best[i][slot]:
                    best[i][slot] = seconds
    return [(b[1] - b[0]) / (long - short) * 1e3 for b in best]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--only", default="", help="run only the scenes whose label contains this")
    parser.add_argument("--frames", default="300,900")
    parser.add_argument("--repeat", type=int, default=2)
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    if not os.environ.get("PEERS_XVFB"):
        # Every run shares one X server with the same settings.
        os.environ["PEERS_XVFB"] = "1"
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", sys.executable,
                               os.path.abspath(__file__)] + sys.argv[1:])
    if not shutil.which("love"):
        sys.exit("run_peers: love is not installed (scripts/install-deps peers)")
    short, long = (int(x) for x in options.frames.split(","))
    work = os.path.join(build, "bench", "peers")
    shutil.rmtree(work, ignore_errors=True)
    make_games(build, work)
    print("%-18s %14s %12s %8s   %s" % ("scene", "Tarvenholt ms", "LOVE ms", "ratio",
                                        "awake/bodies after %d frames: Tarvenholt, LOVE" % long))
    for label, scene, var, value, width, height in SCENES:
        if options.only not in label:
            continue
        tvh, love, awake = engine_runs(build, work, scene, var, value, width, height)
        ours, theirs = per_frame([tvh, love], short, long, options.repeat)
        rest = "   %s, %s" % (awake[0][str(long)], awake[1][str(long)]) if awake[0] is not None else ""
        print("%-18s %14.3f %12.3f %8.2f%s" % (label, ours, theirs, ours / theirs, rest), flush=True)


if __name__ == "__main__":
    main()
