#!/usr/bin/env python3
"""Runs the real tarvenholt program under an X server and checks what a user
would see. Usage: program_test.py CASE PROGRAM. Run under xvfb-run."""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

BACKGROUND = (0x28, 0x48, 0x70, 0xFF)  # what probe_game/gamelogic.lua clears to, as R, G, B, A


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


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
            f.write('datapath = "data/"\nscriptPath = "data/scripts"\n')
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


def start(program, config, log, *options):
    return subprocess.Popen([program] + list(options) + [config], stdout=subprocess.DEVNULL,
                            stderr=log)


def stop(proc):
    proc.send_signal(signal.SIGTERM)
    try:
        rc = proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        fail("program did not end on SIGTERM")
    if rc != 0:
        fail("program ended with %d after SIGTERM" % rc)


def read_png(path):
    """Decodes an 8-bit RGBA PNG into (width, height, rows of bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("not a PNG file")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if (depth, colour) != (8, 6):
                fail("expected 8-bit RGBA, got depth %d colour type %d" % (depth, colour))
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows


def case_window(program, tmp):
    config = write_config(tmp, 'name = "Probe"\nwidth = 640\nheight = "360"\n')
    with open(os.path.join(tmp, "log"), "w") as log:
        proc = start(program, config, log)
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
    r = subprocess.run([program, "--frames", "3", "--fixed-dt", "0.016", "--screenshot", "shot.png", config],
                       capture_output=True, text=True, timeout=30, cwd=os.path.join(tmp, "run"))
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


def case_singleton(program, tmp):
    config = write_config(tmp, 'name = "Single"\nwidth = 320\nheight = 200\nsingleton = true\n')
    log_path = os.path.join(tmp, "first.log")
    env = dict(os.environ, TARVENHOLT_DEBUG="1")
    with open(log_path, "w") as log:
        first = subprocess.Popen([program, config], stdout=subprocess.DEVNULL, stderr=log, env=env)
        try:
            wait_window(r"^Single \(320x200\)$")
            second = subprocess.run([program, config], capture_output=True, text=True, timeout=10)
            if second.returncode != 0:
                fail("second instance ended with %d: %s" % (second.returncode, second.stderr))
            end = time.time() + 5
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
        proc = start(program, config, log)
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
            r = subprocess.run(["timeout", "20", program, config], capture_output=True, text=True,
                               timeout=30)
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
        # Settings the game saves go to the test's folder, never the user's.
        os.environ["XDG_DATA_HOME"] = os.path.join(tmp, "xdg")
        CASES[sys.argv[1]](os.path.abspath(sys.argv[2]), tmp)
    print("PASS")
