#!/usr/bin/env python3
"""Runs the real tarvenholt program on encrypted script fixtures and checks
what the scripts observed (printed through the debug output) and what the
program did. Usage: game_test.py CASE PROGRAM FIXTURES DEMO_DIR. Run under
xvfb-run with TARVENHOLT_DEBUG=1 and TARVENHOLT_HEADLESS=1."""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tvhtest import check, fail, openssl_encrypt, pixel, program_env, read_png, run_program  # noqa: E402

PUBLISHER, PRODUCT = "TvhTest", "Game"
LOAD_FAILED = "Persistent file loading failed.\n"


class Run:
    def __init__(self, rc, out, err):
        self.rc, self.out, self.err = rc, out, err

    def said(self):
        """Lines the scripts printed through the engine, in order."""
        return [l for l in self.err.splitlines() if not l.startswith(("Created Throwable", "Argv", "Current",
                                                                       "framework:", "Can't find bundle"))]


class Game:
    def __init__(self, program, fixtures, tmp):
        self.program, self.fixtures, self.tmp = program, fixtures, tmp
        # Where program_env puts the per-user data folder.
        self.app_data = os.path.join(tmp, "xdg", PUBLISHER, PRODUCT)

    def config(self, case, extra=""):
        path = os.path.join(self.tmp, "config.lua")
        with open(path, "w") as f:
            f.write('name = "gamelayer test"\nwidth = 64\nheight = 48\nrenderer = { "gl1" }\n'
                    'publisher = "%s"\nproduct = "%s"\ndatapath = ""\nscriptPath = "%s"\n'
                    'deviceModel = "desktop"\n%s'
                    % (PUBLISHER, PRODUCT, os.path.join(self.fixtures, case), extra))
        return path

    def run(self, config, frames=3, events=None, options=()):
        env = program_env(self.tmp)
        env.pop("TARVENHOLT_EVENTS", None)
        if events is not None:
            path = os.path.join(self.tmp, "events.txt")
            with open(path, "w") as f:
                f.write(events)
            env["TARVENHOLT_EVENTS"] = path
        p = run_program(self.program, config, self.tmp, frames=frames, fixed_dt=0.025, options=options, env=env,
                        timeout=20)
        return Run(p.returncode, p.stdout, p.stderr)


def drop_activation(lines):
    return [l for l in lines if l not in ("gameResumed", "gamePaused")]


def case_order(game):
    r = game.run(game.config("order"), frames=3)
    check(r.rc == 0, "exit code %d: %s" % (r.rc, r.err))
    got = drop_activation(r.said())
    got = got[got.index("loadlist"):] if "loadlist" in got else got
    want = ["loadlist", "gamelogic", "updateValues star=100,200", "createStartUpAssets"] + \
        ["update 0.0250 0.0250", "draw"] * 3
    check(got[:len(want)] == want, "order %r, expected %r" % (got, want))


def case_keys(game):
    events = """
0 move 100 50
1 key 1 down        # A
1 button 0 down     # left button
2 move 120 60
4 key 1 up
5 button 0 up
6 wheel 1
"""
    r = game.run(game.config("keys"), frames=8, events=events)
    check(r.rc == 0, "exit code %d: %s" % (r.rc, r.err))
    # Frame lines only: the cause of a persistent-file failure may start with F too.
    lines = [l for l in r.said() if re.match(r"F\d+ ", l)]
    want = [
        "F0 A=false/false/false L=false/false/false tc=0 t=- cursor=100,50 wheel=nil/nil",
        "F1 A=true/true/false L=true/false/false tc=1 t=100,50 cursor=100,50 wheel=nil/nil",
        "F2 A=false/true/false L=false/false/false tc=1 t=120,60 cursor=120,60 wheel=nil/nil",
        "F3 A=false/true/false L=false/false/false tc=1 t=120,60 cursor=120,60 wheel=nil/nil",
        "F4 A=false/false/true L=false/false/false tc=1 t=120,60 cursor=120,60 wheel=nil/nil",
        "F5 A=false/false/false L=false/false/true tc=0 t=- cursor=120,60 wheel=nil/nil",
        "F6 A=false/false/false L=false/false/false tc=0 t=- cursor=120,60 wheel=1/true",
        "F7 A=false/false/false L=false/false/false tc=0 t=- cursor=120,60 wheel=1/nil",
    ]
    for i, w in enumerate(want):
        check(i < len(lines) and lines[i] == w, "frame %d: got %r, expected %r" %
              (i, lines[i] if i < len(lines) else None, w))


def case_colour(game):
    shot = os.path.join(game.tmp, "shot.png")
    r = game.run(game.config("colour"), frames=2, options=("--screenshot", shot))
    check(r.rc == 0, "exit code %d: %s" % (r.rc, r.err))
    w, h, rows = read_png(shot)
    for x, y in ((0, 0), (w // 2, h // 2), (w - 1, h - 1)):
        px = pixel(rows, x, y)
        check(px == (255, 0, 128), "pixel %d,%d is %r, expected (255, 0, 128)" % (x, y, px))


def case_update_error(game):
    r = game.run(game.config("update_error"), frames=5)
    check(r.rc != 0, "a script error in update ended with exit code 0")
    check("update exploded on purpose" in r.err, "message missing from stderr: %s" % r.err)
    check("Call stack:" in r.err, "call stack missing from stderr: %s" % r.err)
    check("frame 2" in r.err and "frame 3" not in r.err, "frames ran after the error: %s" % r.err)


def case_throw(game):
    r = game.run(game.config("throw"), frames=5)
    check(r.rc != 0, "throwException ended with exit code 0")
    check("Error!" in r.err, "no error box text on stderr: %s" % r.err)


def case_no_update_values(game):
    r = game.run(game.config("no_update_values"), frames=3)
    check(r.rc == 0, "exit code %d: %s" % (r.rc, r.err))
    check(r.out.count("EXCEPTION:") == 1, "expected one report, stdout: %r" % r.out)
    check("still running 3" in r.err, "start-up did not go on: %s" % r.err)


def case_first_start(game):
    r = game.run(game.config("order"), frames=1)
    check(r.rc == 0, "exit code %d: %s" % (r.rc, r.err))
    check(r.err.count(LOAD_FAILED) == 2, "expected two load failures, stderr: %s" % r.err)
    # The shutdown save made settings.lua; the second start reads it.
    r = game.run(game.config("order"), frames=1)
    check(r.err.count(LOAD_FAILED) == 1, "settings saved at shutdown did not load: %s" % r.err)


def case_highscores(game):
    config = game.config("highscores")
    r = game.run(config, frames=1)
    check("saved highscores" in r.err, "first run did not save: %s" % r.err)
    with open(os.path.join(game.app_data, "highscores.lua"), "rb") as f:
        data = f.read()
    check(len(data) % 16 == 0 and b"1234567" not in data, "highscores.lua is not encrypted")
    r = game.run(config, frames=1)
    check("highscores came back exactly, score=1234567" in r.err, "round trip: %s" % r.err)


def case_corrupt_settings(game):
    config = game.config("settings")
    path = os.path.join(game.app_data, "settings.lua")
    r = game.run(config, frames=1)
    check("settings entries=0 counter=nil" in r.err, "fresh settings: %s" % r.err)
    r = game.run(config, frames=1)
    check("settings entries=1 counter=1" in r.err, "saved settings did not load: %s" % r.err)
    with open(path, "rb") as f:
        good = f.read()
    damage = {
        "truncated": good[:-5],
        "random bytes": os.urandom(64),
        "wrong key": openssl_encrypt(b"counter = 7\n", "11" * 32),
    }
    for name, data in damage.items():
        with open(path, "wb") as f:
            f.write(data)
        r = game.run(config, frames=3)
        check(r.rc == 0, "%s: exit code %d: %s" % (name, r.rc, r.err))
        check("settings entries=0 counter=nil" in r.err, "%s: settings not empty: %s" % (name, r.err))
        # highscores.lua was never written; settings.lua is the second failure.
        check(r.err.count(LOAD_FAILED) == 2, "%s: expected two load failures: %s" % (name, r.err))
        with open(path + ".unreadable", "rb") as f:
            check(f.read() == data, "%s: the unreadable file was not kept" % name)
        # The shutdown save wrote a readable file again.
        r = game.run(config, frames=1)
        check("settings entries=1 counter=1" in r.err, "%s: no readable save afterwards: %s" % (name, r.err))


def case_shutdown_save(game):
    config = game.config("shutdown_save")
    path = os.path.join(game.app_data, "settings.lua")
    r = game.run(config, frames=1)
    check(r.rc == 0, "first run: exit code %d: %s" % (r.rc, r.err))
    with open(path, "rb") as f:
        saved = f.read()
    # The failed save ends the run with the error box and a failing exit code,
    # not with the abort/retry/ignore report, and the saved file stays.
    r = game.run(config, frames=1)
    check("counter=1" in r.err, "the first run's settings did not load: %s" % r.err)
    check(r.rc != 0, "a failed save at shutdown ended with exit code 0")
    check("Error!" in r.err and "Tried to get value settings from table" in r.err,
          "no error box with the cause: %s" % r.err)
    check("EXCEPTION:" not in r.out, "the failure was reported and the run went on: %r" % r.out)
    with open(path, "rb") as f:
        check(f.read() == saved, "the saved settings were changed")


def case_api(game):
    # Settings saved before must survive a failed save of a non-table.
    r = game.run(game.config("api"), frames=5)
    check(r.rc == 0, "exit code %d: %s" % (r.rc, r.err))
    said = r.said()
    for want in ["percent %s stays",
                 "doesMouseClickSetsTouchCount=true",
                 "checkForLuaFile(existing)=true",
                 "checkForLuaFile(missing)=false",
                 "news key before create=nil",
                 "news loaded=false shown=true",
                 "postHighscore with wrong types fails=true",
                 "object name=crate sees gamelua=true",
                 "missing object=nil",
                 "encrypted save of a non-table fails=true"]:
        check(want in said, "missing %r in %r" % (want, said))
    check("Unable to load lua file %s/nothing.lua\n" % os.path.join(game.fixtures, "api") in r.err,
          "no load failure message for the missing object script")
    with open(os.path.join(game.tmp, "plain_saved.lua")) as f:
        text = f.read()
    check("level = 3" in text and 'title = "plain"' in text, "plain save: %r" % text)
    check(os.path.getsize(os.path.join(game.tmp, "plain_empty.lua")) == 0, "plain save of a non-table is not empty")
    check(r.out.count("EXCEPTION:") == 1, "expected exactly one report (the missing object): %r" % r.out)
    # requestExit on frame 2 ended the run early and cleanly.
    check(r.rc == 0, "requestExit did not end cleanly")


def case_demo_counter(game, demo_dir):
    with open(os.path.join(demo_dir, "config.lua")) as f:
        text = f.read()
    config = os.path.join(game.tmp, "demo.lua")
    with open(config, "w") as f:
        f.write(text + '\nsingleton = false\ndatapath = "%s/"\nscriptPath = "%s"\npublisher = "%s"\nproduct = "%s"\n'
                % (os.path.join(demo_dir, "data"), os.path.join(demo_dir, "data", "scripts"), PUBLISHER, PRODUCT))
    for n in (1, 2, 3):
        r = game.run(config, frames=2)
        check(r.rc == 0, "demo exit code %d: %s" % (r.rc, r.err))
        check("start number %d" % n in r.err, "run %d: %s" % (n, r.err))
    # Without Escape this run would take half an hour at 60 frames a second.
    try:
        r = game.run(config, frames=100000, events="3 key 40 down\n")
    except subprocess.TimeoutExpired:
        fail("Escape did not end the demo")
    check(r.rc == 0, "Escape: exit code %d" % r.rc)


def main():
    case, program, fixtures, demo_dir = sys.argv[1:5]
    with tempfile.TemporaryDirectory() as tmp:
        game = Game(program, fixtures, tmp)
        if case == "demo_counter":
            case_demo_counter(game, demo_dir)
        else:
            globals()["case_" + case](game)
    print("PASS")


if __name__ == "__main__":
    main()
