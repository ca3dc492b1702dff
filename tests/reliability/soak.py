#!/usr/bin/env python3
"""A long headless run of the demo game under a seeded stream of input:
throws, level switches, pointer drags and clicks, wheel turns, arrow and
return keys, volume keys, the pointer leaving the window, and the window
losing and regaining the focus. A probe added to the demo's gamelogic.lua
prints the frame count and its resident memory (VmRSS) every SAMPLE frames.

It fails on a signal, a hang, a non-zero exit, a sanitizer report, a script
error or a resource the demo could not load, and, for runs long enough to
judge, on memory that keeps growing after the warm-up: the least-squares slope
of the samples after WARMUP frames, taken over that stretch, must stay under
GROWTH_LIMIT_KB (allocators and caches settle during the warm-up; a leak of a
few bytes a frame adds up to several megabytes over 90,000 frames).

Usage: soak.py PROGRAM TVHTOOL GAME_DIR FRAMES [SEED]. Run under xvfb-run.
Sanitizer builds want ASAN_OPTIONS with a small quarantine_size_mb, so that
the quarantine fills during the warm-up instead of looking like a leak."""
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tvhtest import check, fail, program_env  # noqa: E402

PUBLISHER, PRODUCT = "TvhTest", "Soak"
WARMUP = 10000
GROWTH_LIMIT_KB = 8192
# Seconds per frame allowed, generous for a sanitizer build on a busy machine.
SECONDS_PER_FRAME = 0.05
KEY_N, SPACE, RETURN, LEFT, UP, RIGHT, DOWN, ADD, SUBTRACT = 14, 37, 33, 53, 55, 54, 56, 71, 72
WIDTH, HEIGHT = 256, 160
PROBLEMS = ("ERROR: AddressSanitizer", "runtime error:", "Call stack:", "Error!",
            "Could not load", "could not be prepared", "Unknown definition")
LEAK_REPORT = "ERROR: LeakSanitizer"
# Our own code, as a symbolised sanitizer stack names it.
TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OWN_FRAMES = (TOP + "/source/", TOP + "/include/")

PROBE = """
-- Soak probe: every %d frames, the frame count and the resident memory read
-- by the process itself, so that the sample belongs to that very frame.
local soakUpdate = update
local soakFrames = 0
local io = _G.io
local function residentKb()
    local f = io.open("/proc/self/status")
    if not f then return -1 end
    local text = f:read("*a")
    f:close()
    return _G.tonumber(text:match("VmRSS:%%s*(%%d+)")) or -1
end
function update(dt, dt2)
    soakUpdate(dt, dt2)
    soakFrames = soakFrames + 1
    if soakFrames %% %d == 0 then
        print("soak frame " .. soakFrames .. " rss " .. residentKb() .. "\\n")
    end
end
"""


def events(rng, frames):
    """The scripted input: one line per event, by frame."""
    lines = []

    def press(frame, key, hold=1):
        lines.append("%d key %d down" % (frame, key))
        lines.append("%d key %d up" % (frame + hold, key))

    next_throw, next_level = rng.randint(30, 120), rng.randint(600, 2500)
    for f in range(1, frames - 10):
        if f == next_throw:
            press(f, SPACE)
            next_throw = f + rng.randint(30, 150)
        if f == next_level:
            press(f, KEY_N)
            next_level = f + rng.randint(600, 2500)
        r = rng.random()
        if r < 0.01:
            # Aim: a drag from somewhere to somewhere else with the left button.
            x0, y0 = rng.randrange(WIDTH), rng.randrange(HEIGHT)
            lines.append("%d move %d %d" % (f, x0, y0))
            lines.append("%d button 0 down" % f)
            lines.append("%d move %d %d" % (f + 2, rng.randrange(WIDTH), rng.randrange(HEIGHT)))
            lines.append("%d button 0 up" % (f + 4))
        elif r < 0.02:
            press(f, rng.choice([LEFT, RIGHT, UP, DOWN, RETURN]))
        elif r < 0.025:
            lines.append("%d wheel %d" % (f, rng.choice([-2, -1, 1, 2])))
        elif r < 0.028:
            press(f, rng.choice([ADD, SUBTRACT]))
        elif r < 0.029:
            lines.append("%d leave" % f)
        elif r < 0.05:
            lines.append("%d move %d %d" % (f, rng.randrange(WIDTH), rng.randrange(HEIGHT)))
    lines.sort(key=lambda l: int(l.split()[0]))
    return "\n".join(lines) + "\n"


def prepare(tvhtool, game_dir, tmp, sample):
    game = os.path.join(tmp, "game")
    shutil.copytree(game_dir, game, ignore=shutil.ignore_patterns("art"))
    with open(os.path.join(game, "config.lua"), "a") as f:
        # Unpaced frames, so that the frame count, not the clock, sets the length.
        f.write('\nsingleton = false\nwidth = %d\nheight = %d\nframerate = 0\npublisher = "%s"\nproduct = "%s"\n'
                % (WIDTH, HEIGHT, PUBLISHER, PRODUCT))
    logic = os.path.join(game, "data", "scripts", "gamelogic.lua")
    plain = os.path.join(tmp, "gamelogic.lua")
    for args in (["decrypt", "--key", "script", logic, plain], None, ["encrypt", "--key", "script", plain, logic]):
        if args is None:
            with open(plain, "a") as f:
                f.write(PROBE % (sample, sample))
            continue
        p = subprocess.run([tvhtool] + args, capture_output=True, text=True, timeout=60)
        check(p.returncode == 0, "tvhtool %s: %s" % (" ".join(args), p.stderr))
    return os.path.join(game, "config.lua")


def window_of(pid):
    p = subprocess.run(["xdotool", "search", "--pid", str(pid)], capture_output=True, text=True, timeout=10)
    ids = p.stdout.split()
    return ids[0] if ids else None


def root_window():
    p = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True, timeout=10)
    for line in p.stdout.splitlines():
        if "Window id:" in line:
            return line.split()[3]
    return None


class Soak:
    def __init__(self, program, config, tmp, frames, sample, seed):
        self.frames, self.sample = frames, sample
        self.rng = random.Random(seed)
        path = os.path.join(tmp, "events.txt")
        with open(path, "w") as f:
            f.write(events(self.rng, frames))
        env = program_env(tmp, TARVENHOLT_EVENTS=path, TARVENHOLT_DEBUG="1")
        self.proc = subprocess.Popen([program, "--frames", str(frames), "--fixed-dt", "0.0166667", config],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, cwd=tmp)
        self.samples, self.problems, self.tail, self.leaks = [], [], [], []
        self.focus_changes = self.deactivations = self.level_loads = 0

    def toggle_focus(self, active):
        """Takes the focus from the window or gives it back, as a player
        switching to another program does."""
        wid = window_of(self.proc.pid)
        target = wid if active else root_window()
        if wid and target:
            subprocess.run(["xdotool", "windowfocus", target], capture_output=True, timeout=10)
            self.focus_changes += 1

    def read(self):
        reported = None
        active = True
        for raw in self.proc.stderr:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            self.tail = (self.tail + [line])[-60:]
            if reported is not None:
                reported.append(line)
                continue
            if LEAK_REPORT in line or self.leaks:
                self.leaks.append(line)
                continue
            if line.startswith("framework: Window") and line.endswith("deactivated"):
                self.deactivations += 1
            elif line == "Loading level from file...":
                self.level_loads += 1
            if any(p in line for p in PROBLEMS):
                reported = [line]
                self.problems.append(reported)
                continue
            if line.startswith("soak frame "):
                words = line.split()
                self.samples.append((int(words[2]), int(words[4])))
                # Now and then the window loses the focus for a while.
                if self.rng.random() < (0.5 if not active else 0.15):
                    active = not active
                    self.toggle_focus(active)

    def run(self):
        reader = threading.Thread(target=self.read)
        reader.start()
        limit = 30 + self.frames * SECONDS_PER_FRAME
        try:
            rc = self.proc.wait(limit)
        except subprocess.TimeoutExpired:
            self.proc.send_signal(signal.SIGKILL)
            self.proc.wait()
            reader.join(10)
            fail("no end within %d s; last lines:\n%s" % (limit, "\n".join(self.tail)))
        reader.join(30)
        return rc


def slope(points):
    n = len(points)
    mx = sum(x for x, _ in points) / n
    my = sum(y for _, y in points) / n
    var = sum((x - mx) ** 2 for x, _ in points)
    return sum((x - mx) * (y - my) for x, y in points) / var if var else 0.0


def leaks_of_ours(report):
    """The leak blocks of a LeakSanitizer report with a frame in our code; the
    system's libraries (D-Bus, Mesa) keep a few blocks for good."""
    blocks, ours = [], []
    for line in report:
        if line.startswith(("Direct leak", "Indirect leak")):
            blocks.append([line])
        elif blocks and line.strip():
            blocks[-1].append(line)
    for block in blocks:
        if any(own in line for line in block for own in OWN_FRAMES):
            ours.append("\n".join(block))
    return blocks, ours


def judge(soak, rc):
    problems = ["\n".join(p[:40]) for p in soak.problems]
    check(not problems, "problems reported:\n%s" % "\n\n".join(problems)[:6000])
    blocks, ours = leaks_of_ours(soak.leaks)
    check(not ours, "leaks in our code:\n%s" % "\n\n".join(ours)[:6000])
    if blocks:
        print("%d leak reports, none in our code" % len(blocks))
    check(rc == 0, "exit code %d; last lines:\n%s" % (rc, "\n".join(soak.tail)))
    expected = soak.frames // soak.sample
    check(len(soak.samples) == expected and all(kb > 0 for _, kb in soak.samples),
          "expected %d frame reports with memory, got %r" % (expected, soak.samples))
    first, last = soak.samples[0], soak.samples[-1]
    peak = max(soak.samples, key=lambda s: s[1])
    print("memory (frame, KB RSS): first %r, last %r, peak %r; %d samples" % (first, last, peak, len(soak.samples)))
    print("%d level loads, %d focus changes, %d deactivations seen"
          % (soak.level_loads, soak.focus_changes, soak.deactivations))
    check(soak.level_loads >= 2, "the levels were not switched")
    check(soak.deactivations > 0 or soak.focus_changes < 2, "focus changes did not deactivate the window")
    settled = [s for s in soak.samples if s[0] > WARMUP]
    if len(settled) < 10:
        print("too few samples after frame %d to judge growth" % WARMUP)
        return
    growth = slope(settled) * (settled[-1][0] - settled[0][0])
    print("growth after frame %d: %.0f KB (slope over %d samples), limit %d KB"
          % (WARMUP, growth, len(settled), GROWTH_LIMIT_KB))
    check(growth < GROWTH_LIMIT_KB, "memory keeps growing: %.0f KB after frame %d; samples %r"
          % (growth, WARMUP, settled))


def main():
    program, tvhtool, game_dir, frames = sys.argv[1:5]
    frames = int(frames)
    seed = int(sys.argv[5]) if len(sys.argv) > 5 else 22
    sample = 1000 if frames >= 20000 else 100
    print("seed %d, %d frames, a sample every %d" % (seed, frames, sample))
    with tempfile.TemporaryDirectory() as tmp:
        config = prepare(tvhtool, game_dir, tmp, sample)
        started = time.monotonic()
        soak = Soak(program, config, tmp, frames, sample, seed)
        rc = soak.run()
        print("%d frames in %.0f s" % (frames, time.monotonic() - started))
        judge(soak, rc)
    print("PASS")


if __name__ == "__main__":
    main()
