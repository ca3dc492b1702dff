#!/usr/bin/env python3
"""Saved high scores survive hard stops and failed saves. A fixture script
saves highscores over and over (each save a numbered generation whose entries
all carry the number) and reports at start-up what it loaded.

  kill       SIGKILL at seeded random moments: each next start loads either
             the last save that finished or the one under way, never a torn
             or mixed file, and the program still starts as a single instance.
  disk_full  a file-size limit makes the next save fail: a clear message, a
             non-zero exit, the old file byte for byte, no temporary left.
  read_only  the same with a data folder the program may not write into.

Usage: save_test.py CASE PROGRAM FIXTURE_DIR [SEED]. Run under xvfb-run."""
import ctypes
import os
import random
import re
import resource
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tvhtest import check, program_env  # noqa: E402

PUBLISHER, PRODUCT = "TvhTest", "Saves"
KILLS = 8
LOADED = re.compile(r"^loaded generation (\d+) consistent=(\w+)$", re.M)
SAVED = re.compile(r"^saved (\d+)$", re.M)


class Saves:
    def __init__(self, program, fixture, tmp):
        self.program, self.tmp = program, tmp
        self.app_data = os.path.join(tmp, "xdg", PUBLISHER, PRODUCT)
        self.file = os.path.join(self.app_data, "highscores.lua")
        self.config = os.path.join(tmp, "config.lua")
        with open(self.config, "w") as f:
            f.write('name = "saves"\nwidth = 64\nheight = 48\nrenderer = { "gl1" }\nsingleton = true\n'
                    'publisher = "%s"\nproduct = "%s"\ndatapath = ""\nscriptPath = "%s"\n'
                    'deviceModel = "desktop"\n' % (PUBLISHER, PRODUCT, fixture))
        runtime = os.path.join(tmp, "runtime")
        os.makedirs(runtime, mode=0o700)
        # A runtime folder of our own: the single-instance lock and socket
        # left by a killed run must not meet other tests' runs.
        self.env = program_env(tmp, XDG_RUNTIME_DIR=runtime)
        self.env.pop("TARVENHOLT_EVENTS", None)

    def command(self, frames):
        return [self.program, "--frames", str(frames), "--fixed-dt", "0.02", self.config]

    def run(self, frames, preexec=None):
        p = subprocess.run(self.command(frames), capture_output=True, text=True, timeout=30, env=self.env,
                           cwd=self.tmp, preexec_fn=preexec)
        return p.returncode, p.stderr

    def run_and_kill(self, delay):
        """Starts a run, waits for its first save, lets it save on for delay
        seconds, kills it; returns (what it loaded, last save it finished)."""
        p = subprocess.Popen(self.command(1000000), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                             env=self.env, cwd=self.tmp)
        lines, first_save = [], threading.Event()

        def read():
            for line in p.stderr:
                lines.append(line)
                if line.startswith("saved "):
                    first_save.set()
        reader = threading.Thread(target=read)
        reader.start()
        saving = first_save.wait(20)
        if saving:
            time.sleep(delay)
        p.send_signal(signal.SIGKILL)
        p.wait(10)
        reader.join(10)
        text = "".join(lines)
        check(saving, "the run never saved: %s" % text[-2000:])
        check(p.returncode == -signal.SIGKILL, "the run ended by itself (%r): %s" % (p.returncode, text[-2000:]))
        saved = [int(n) for n in SAVED.findall(text)]
        return loaded_of(text), saved[-1]

    def temporaries(self):
        return sorted(n for n in os.listdir(self.app_data) if n.endswith(".tmp"))

    def read_file(self):
        with open(self.file, "rb") as f:
            return f.read()


def loaded_of(text):
    """The generation a run loaded and whether it was whole; None for none."""
    if "loaded nothing" in text:
        return None
    m = LOADED.search(text)
    check(m is not None, "the run did not report what it loaded: %s" % text[-2000:])
    check(m.group(2) == "true", "generation %s loaded torn: %s" % (m.group(1), text[-2000:]))
    return int(m.group(1))


def case_kill(saves, seed):
    rng = random.Random(seed)
    last_done = None
    for i in range(KILLS):
        # Mostly short delays, so that many kills fall into the first saves
        # of a run as well as into the steady loop.
        delay = rng.choice([0.0, rng.uniform(0, 0.05), rng.uniform(0, 0.4)])
        loaded, done = saves.run_and_kill(delay)
        print("kill %d after %.3f s: loaded %r, last finished save %d" % (i, delay, loaded, done))
        if last_done is None:
            check(loaded is None, "kill %d: the first run found a save" % i)
        else:
            check(loaded in (last_done, last_done + 1),
                  "kill %d: loaded generation %r, expected %d or %d" % (i, loaded, last_done, last_done + 1))
        last_done = done
    rc, err = saves.run(2)
    check(rc == 0, "run after the kills: exit code %d: %s" % (rc, err[-2000:]))
    loaded = loaded_of(err)
    check(loaded in (last_done, last_done + 1), "after the kills: loaded %r, expected %d or %d" %
          (loaded, last_done, last_done + 1))
    # Each killed run can leave its temporary file; the next save of the same
    # file clears those of processes that are gone.
    check(saves.temporaries() == [], "temporary files left: %r" % saves.temporaries())
    check(not os.path.exists(saves.file + ".unreadable"), "a save was found unreadable")


def limit_file_size(limit):
    def apply():
        # A full disk makes write fail; the size limit does the same, but the
        # signal it also sends would kill the program, which a full disk does not.
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


def without_root_overrides():
    """Root writes into any folder whatever its mode; drop the capabilities
    that allow it, so a read-only folder is read-only for the program too."""
    libc = ctypes.CDLL(None, use_errno=True)
    PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER = 24, 1, 2, 3
    if os.geteuid() == 0:
        for cap in (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER):
            libc.prctl(PR_CAPBSET_DROP, cap, 0, 0, 0)


def refused_save(saves, preexec, message, what):
    """A run that saves, then a run whose saves fail: it must say so (message,
    a regular expression) and stop; the first run's file stays and loads."""
    rc, err = saves.run(3)
    check(rc == 0, "first run: exit code %d: %s" % (rc, err[-2000:]))
    before = saves.read_file()
    kept = int(SAVED.findall(err)[-1])
    rc, err = saves.run(3, preexec(len(before)))
    check(rc > 0, "%s: a failed save ended with exit code %d" % (what, rc))
    check(re.search(message, err), "%s: no clear message (%r) on stderr: %s" % (what, message, err[-2000:]))
    check(not SAVED.search(err), "%s: a save was reported done: %s" % (what, err[-2000:]))
    check(saves.read_file() == before, "%s: the old file changed" % what)
    check(saves.temporaries() == [], "%s: temporary files left: %r" % (what, saves.temporaries()))
    return kept


def case_disk_full(saves, seed):
    del seed
    kept = refused_save(saves, lambda size: limit_file_size(size // 2),
                        "Failed to write [0-9]+ bytes to " + re.escape(saves.file), "disk full")
    rc, err = saves.run(1)
    check(loaded_of(err) == kept, "after the full disk: expected generation %d: %s" % (kept, err[-2000:]))


def case_read_only(saves, seed):
    del seed

    def read_only(size):
        del size
        os.chmod(saves.app_data, 0o555)
        return without_root_overrides
    try:
        kept = refused_save(saves, read_only, "Failed to open " + re.escape(saves.file) + " for writing",
                            "read-only folder")
    finally:
        os.chmod(saves.app_data, 0o755)
    rc, err = saves.run(1)
    check(loaded_of(err) == kept, "after the read-only folder: expected generation %d: %s" % (kept, err[-2000:]))


def main():
    case, program, fixture = sys.argv[1:4]
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 22
    print("seed %d" % seed)
    with tempfile.TemporaryDirectory() as tmp:
        saves = Saves(program, fixture, tmp)
        globals()["case_" + case](saves, seed)
    print("PASS")


if __name__ == "__main__":
    main()
