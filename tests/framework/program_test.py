#!/usr/bin/env python3
"""Runs the real tarvenholt program under an X server and checks what a user
would see. Usage: program_test.py CASE PROGRAM. Run under xvfb-run."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tvhtest import fail, program_env, read_png, run_program  # noqa: E402

BACKGROUND = (0x28, 0x48, 0x70, 0xFF)  # what probe_game/gamelogic.lua clears to, as R, G, B, A


def write_config(folder, text, name="config.lua", game=True):
    """Writes a configuration; with game, it also gets the probe game's scripts
    (encrypted by the build) in a data folder beside it."""
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write(text)
        if game:
            data = os.path.join(folder, "data")
            if not os.path.isdir(data):
                shutil.copytree(os.environ["TVH_PROBE_GAME"], data)
                shutil.copytree(os.environ["TVH_GAME_SHADERS"], os.path.join(data, "shaders"))
            f.write('datapath = "data/"\nscriptPath = "scripts"\n')
    return path


def xdotool(*args, timeout=10):
    r = subprocess.run(["xdotool"] + list(args), capture_output=True, text=True, timeout=timeout)
    return r.returncode, r.stdout.strip()


def wait_window(title_regex, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        rc, out = xdotool("search", "--name", title_regex)
        if rc == 0 and out:
            return out.split()
        time.sleep(0.1)
    fail("no window titled %r appeared" % title_regex)


def geometry(win):
    rc, out = xdotool("getwindowgeometry", "--shell", win)
    if rc != 0:
        fail("getwindowgeometry failed")
    values = dict(line.split("=", 1) for line in out.splitlines())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def wait_geometry(win, check, timeout=5):
    end = time.time() + timeout
    g = geometry(win)
    while time.time() < end and not check(g):
        time.sleep(0.1)
        g = geometry(win)
    return g


def start(program, config, tmp, log, **env):
    """Starts the program in the background; stop() ends it."""
    return subprocess.Popen([program, config], stdout=subprocess.DEVNULL, stderr=log,
                            env=program_env(tmp, **env))


def stop(proc):
    proc.send_signal(signal.SIGTERM)
    try:
        rc = proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        fail("program did not end on SIGTERM")
    if rc != 0:
        fail("program ended with %d after SIGTERM" % rc)


def case_window(program, tmp):
    config = write_config(tmp, 'name = "Probe"\nwidth = 640\nheight = "360"\n')
    with open(os.path.join(tmp, "log"), "w") as log:
        proc = start(program, config, tmp, log)
        try:
            win = wait_window(r"^Probe \(640x360\)$")[0]
            g = geometry(win)
            if g[2:] != (640, 360):
                fail("window is %dx%d, not 640x360" % g[2:])
        finally:
            stop(proc)


def case_screenshot(program, tmp):
    config = write_config(tmp, 'name = "Shot"\nwidth = 160\nheight = 120\nframerate = 1000\n')
    # A relative screenshot name is taken from where the program was started,
    # not from the folder of the configuration it changes to.
    os.mkdir(os.path.join(tmp, "run"))
    shot = os.path.join(tmp, "run", "shot.png")
    r = run_program(program, config, tmp, frames=3, fixed_dt=0.016, screenshot="shot.png",
                    cwd=os.path.join(tmp, "run"))
    if r.returncode != 0:
        fail("exit code %d: %s" % (r.returncode, r.stderr))
    width, height, rows = read_png(shot)
    if (width, height) != (160, 120):
        fail("screenshot is %dx%d" % (width, height))
    wanted = bytes(BACKGROUND)
    for y, row in enumerate(rows):
        for x in range(width):
            if row[x * 4:x * 4 + 4] != wanted:
                fail("pixel %d,%d is %s" % (x, y, row[x * 4:x * 4 + 4].hex()))


def case_vsync(program, tmp):
    """The configuration chooses the swap interval; without the key the
    program asks to wait for the refresh (which a virtual X server may refuse)."""
    env = program_env(tmp)
    env["TARVENHOLT_DEBUG"] = "1"
    for text, interval in (("", 1), ("vsync = true\n", 1), ("vsync = false\n", 0)):
        config = write_config(tmp, 'name = "Sync"\nwidth = 64\nheight = 64\n' + text)
        r = run_program(program, config, tmp, frames=2, fixed_dt=0.016, env=env)
        if r.returncode != 0:
            fail("exit code %d: %s" % (r.returncode, r.stderr))
        # Asked once: a second request would override the configured one.
        asked = [l for l in (r.stdout + r.stderr).splitlines() if "swap interval" in l]
        wanted = "swap interval %d asked" % interval
        if len(asked) != 1 or wanted not in asked[0]:
            fail("%r: wanted one %r in the debug output, got %r" % (text, wanted, asked))


def case_singleton(program, tmp):
    config = write_config(tmp, 'name = "Single"\nwidth = 320\nheight = 200\nsingleton = true\n')
    log_path = os.path.join(tmp, "first.log")
    with open(log_path, "w") as log:
        first = start(program, config, tmp, log, TARVENHOLT_DEBUG="1")
        try:
            wait_window(r"^Single \(320x200\)$")
            second = run_program(program, config, tmp, timeout=10)
            if second.returncode != 0:
                fail("second instance ended with %d: %s" % (second.returncode, second.stderr))
            end = time.time() + 15
            while time.time() < end:
                with open(log_path) as f:
                    if "raised for a second instance" in f.read():
                        break
                time.sleep(0.1)
            else:
                fail("the first instance was not asked to come to the front")
            if first.poll() is not None:
                fail("the first instance ended")
            if len(wait_window(r"^Single ")) != 1:
                fail("the second instance opened a window")
        finally:
            stop(first)


def case_fullscreen(program, tmp):
    # Fullscreen is a window manager's service; evilwm is a small one. A zero
    # border keeps the client position equal to the frame position.
    wm = subprocess.Popen(["evilwm", "-fn", "fixed", "-bw", "0"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    if wm.poll() is not None:
        fail("the window manager evilwm did not start")
    config = write_config(tmp, 'name = "Full"\nwidth = 400\nheight = 300\n')
    with open(os.path.join(tmp, "log"), "w") as log:
        proc = start(program, config, tmp, log)
        try:
            win = wait_window(r"^Full \(400x300\)$")[0]
            before = geometry(win)
            xdotool("windowfocus", "--sync", win)
            xdotool("mousemove", "--window", win, "10", "10")
            xdotool("key", "--clearmodifiers", "alt+Return")
            full = wait_geometry(win, lambda g: g[2] > 400)
            if full[2:] == before[2:]:
                fail("Alt+Enter did not go fullscreen: %r" % (full,))
            time.sleep(0.3)
            xdotool("key", "--clearmodifiers", "alt+Return")
            after = wait_geometry(win, lambda g: g == before)
            if after != before:
                fail("window came back at %r, not %r" % (after, before))
        finally:
            stop(proc)
            wm.terminate()
            wm.wait()


def case_broken_config(program, tmp):
    cases = [
        ("width = = 3\n", ":1:"),
        ("width = nil + 1\n", "attempt to perform arithmetic"),
        (None, "Failed to open"),
    ]
    for text, expected in cases:
        config = write_config(tmp, text, game=False) if text else os.path.join(tmp, "missing.lua")
        try:
            r = run_program(program, config, tmp, timeout=20)
        except subprocess.TimeoutExpired:
            fail("program hung on a broken config")
        if r.returncode != 1:
            fail("exit code %d for %r, wanted 1" % (r.returncode, text))
        if "Error!" not in r.stderr or expected not in r.stderr:
            fail("stderr lacks %r: %s" % (expected, r.stderr))


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}

if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in CASES:
        print("usage: program_test.py {%s} PROGRAM" % ",".join(CASES))
        sys.exit(2)
    with tempfile.TemporaryDirectory() as tmp:
        CASES[sys.argv[1]](os.path.abspath(sys.argv[2]), tmp)
    print("PASS")
