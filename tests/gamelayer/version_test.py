#!/usr/bin/env python3
"""The version check in the real program: a version service on the loopback
address (Python's http.server) and updater stand-ins (shell scripts written
here) beside a copy of the program, since the updater is looked for in the
program's own folder. Usage: version_test.py CASE PROGRAM FIXTURES. Run under
xvfb-run with TARVENHOLT_DEBUG=1 and TARVENHOLT_HEADLESS=1."""
import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tvhtest import check, fail, program_env  # noqa: E402

FRAME_RATE = 30
UPDATER_WAIT = 10.0


class VersionService:
    """Answers GET requests with the body the case chooses; body None keeps
    the connection open without a word until the service stops."""

    def __init__(self, body, headers=None):
        self.paths, self.stopped = [], threading.Event()
        service = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                service.paths.append(self.path)
                if body is None:
                    service.stopped.wait(30)
                    return
                self.send_response(200)
                for key, value in (headers or {"Content-Length": str(len(body))}).items():
                    self.send_header(key, value)
                self.end_headers()
                try:
                    self.wfile.write(body)
                except OSError:
                    pass  # the client stopped reading, as it should past its limit

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def address(self):
        return "http://127.0.0.1:%d" % self.server.server_address[1]

    def stop(self):
        self.stopped.set()
        self.server.shutdown()
        self.server.server_close()


class Game:
    def __init__(self, program, fixtures, tmp):
        self.fixtures, self.tmp = fixtures, tmp
        self.bin = os.path.join(tmp, "bin")
        os.makedirs(self.bin)
        self.program = os.path.join(self.bin, "tarvenholt")
        shutil.copy2(program, self.program)

    def config(self, case, extra="", frame_rate=FRAME_RATE):
        path = os.path.join(self.tmp, "config.lua")
        with open(path, "w") as f:
            f.write('name = "version test"\nwidth = 64\nheight = 48\nrenderer = { "gl1" }\nframerate = %d\n'
                    'publisher = "TvhTest"\nproduct = "Version"\ndatapath = ""\nscriptPath = "%s"\n%s'
                    % (frame_rate, os.path.join(self.fixtures, case), extra))
        return path

    def updater(self, body):
        """An updater stand-in that writes its process id and arguments, then runs body."""
        path = os.path.join(self.bin, "updater")
        with open(path, "w") as f:
            f.write("#!/bin/sh\necho $$ > %s/pid\necho \"$@\" > %s/args\n%s\n" % (self.tmp, self.tmp, body))
        os.chmod(path, 0o755)

    def note(self, name):
        path = os.path.join(self.tmp, name)
        if not os.path.exists(path):
            return None
        with open(path) as f:
            return f.read().strip()

    def start(self, config, frames):
        cmd = [self.program, "--frames", str(frames), config]
        return subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                env=program_env(self.tmp), cwd=self.tmp)

    def run(self, config, frames, timeout=30):
        started = time.monotonic()
        p = self.start(config, frames)
        try:
            out, err = p.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            p.kill()
            fail("the program did not end within %d s" % timeout)
        return Run(p.returncode, err, time.monotonic() - started)


class Run:
    def __init__(self, rc, err, seconds):
        self.rc, self.err, self.seconds = rc, err, seconds

    def lines(self, prefix):
        return [l for l in self.err.splitlines() if l.startswith(prefix)]

    def frames_of(self, prefix):
        return [int(re.search(r"frame (\d+)", l).group(1)) for l in self.lines(prefix)]


def zombies_of(pid):
    """Children of pid that have ended but were never waited for."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if fields[0] == "Z" and int(fields[1]) == pid:
            found.append(int(entry))
    return found


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def expect_clean_exit(r):
    check(r.rc == 0, "exit code %d: %s" % (r.rc, r.err))
    check("EXCEPTION" not in r.err and "Call stack" not in r.err, "a script error: %s" % r.err)


# The version service.

def query(game, body, headers=None, frames=12, frame_rate=FRAME_RATE):
    service = VersionService(body, headers)
    try:
        r = game.run(game.config("version_query", 'versionServer = "%s"\n' % service.address(), frame_rate), frames)
    finally:
        service.stop()
    expect_clean_exit(r)
    return r, service.paths


def case_query_answer(game):
    # Five frames a second give the loopback answer ample time to make the next frame.
    r, paths = query(game, b"status=1&latest=1.2.0&url=http://dl.example/setup&extra=yes", frames=6, frame_rate=5)
    check(paths == ["/drm/checklatest.php?version=2.5&debugVersion=1.1.0"], "requests: %r" % paths)
    check(r.lines("latest ") == ["latest 1.2.0 http://dl.example/setup frame 3"],
          "the answer should arrive once, on the frame after the request: %r" % r.lines("latest"))


def case_query_three_fields(game):
    r, paths = query(game, b"status=1&latest=1.2.0&url=http://dl.example/setup")
    check(len(paths) == 1, "requests: %r" % paths)
    check(not r.lines("latest"), "a three-field answer was delivered: %r" % r.lines("latest"))
    check("Malformed response" in r.err, "no sign of the rejected answer: %s" % r.err)


def case_query_too_large(game):
    # A version field of 2 MB, first with its length announced, then without.
    body = b"status=1&latest=" + b"9" * (2 << 20) + b"&url=u&x=y"
    for headers in (None, {"Connection": "close"}):
        r, _ = query(game, body, headers)
        check(not r.lines("latest"), "an oversized answer was delivered")
        check("Response too large" in r.err, "no sign of the refused answer: %s" % r.err[-2000:])


def case_query_silent(game):
    # 60 frames at 30 a second: two seconds of play while the service says nothing.
    r, paths = query(game, None, frames=60)
    check(len(paths) == 1, "requests: %r" % paths)
    check(not r.lines("latest"), "a silent service delivered something")
    ticks = r.frames_of("tick ")
    check(ticks and ticks[-1] == 60, "the game stopped running while it waited: last tick %r" % ticks[-1:])
    # Quitting waits for the query, which the client's 10 s time-out ends.
    check(r.seconds < 16, "the query was not bounded by the time-out: the run took %.1f s" % r.seconds)
    check("Receive failed" in r.err, "no time-out reported: %s" % r.err)


def case_query_no_server(game):
    r = game.run(game.config("version_query"), 6)
    expect_clean_exit(r)
    said = [l for l in r.err.splitlines() if "versionServer" in l]
    check(said == ["No versionServer in config.lua: the latest version is not asked for"],
          "expected one debug line: %r" % said)
    check(not r.lines("latest"), "delivered without a service")


# The updater.

def case_updater_exit(game):
    for code, flag in ((0, "true"), (1, "false")):
        game.updater("exit %d" % code)
        # Five frames a second leave the spawned shell two seconds to answer
        # by frame 10, even on a loaded machine.
        r = game.run(game.config("version_check", frame_rate=5), 15)
        expect_clean_exit(r)
        check(game.note("args") == "/justcheck", "updater arguments: %r" % game.note("args"))
        heard = r.lines("updateAvailable")
        check(heard and all(l.startswith("updateAvailable %s " % flag) for l in heard),
              "exit %d: %r" % (code, heard))
        frames = r.frames_of("updateAvailable")
        check(frames == list(range(frames[0], 16)), "exit %d: not heard on every frame: %r" % (code, frames))
        check(frames[0] <= 10, "exit %d: the answer came late, on frame %d" % (code, frames[0]))


def case_updater_missing(game):
    r = game.run(game.config("version_check"), 15)
    expect_clean_exit(r)
    check(not r.lines("updateAvailable"), "a missing updater answered: %r" % r.lines("updateAvailable"))
    check(r.lines("checked frame 2"), "the check was not started: %s" % r.err)


def case_updater_slow(game):
    """Outlives the 10 s wait: no answer, the game plays on, and the updater
    is neither killed nor left as a zombie when it ends."""
    game.updater("sleep %d\ntouch %s/finished\nexit 0" % (UPDATER_WAIT + 1, game.tmp))
    frames = int((UPDATER_WAIT + 3.5) * FRAME_RATE)
    p = game.start(game.config("version_check"), frames)
    try:
        check(wait_until(lambda: game.note("finished") is not None, UPDATER_WAIT + 6),
              "the updater never finished its sleep (was it killed?)")
        pid = int(game.note("pid"))
        check(wait_until(lambda: not os.path.exists("/proc/%d" % pid), 2), "the updater %d was not reaped" % pid)
        check(p.poll() is None, "the game ended before the updater; the check is meaningless")
        check(not zombies_of(p.pid), "zombie children: %r" % zombies_of(p.pid))
        out, err = p.communicate(timeout=30)
    finally:
        if p.poll() is None:
            p.kill()
    r = Run(p.returncode, err, 0)
    expect_clean_exit(r)
    check(not r.lines("updateAvailable"), "a late updater answered: %r" % r.lines("updateAvailable"))
    check("no answer within 10000 ms" in r.err, "the give-up was not reported: %s" % r.err[-2000:])
    check(r.frames_of("tick ")[-1] == frames, "the game did not play on")


def case_updater_interactive(game):
    game.updater("sleep 1\nexit 0")
    p = game.start(game.config("version_call"), 3 * FRAME_RATE)
    try:
        check(wait_until(lambda: game.note("pid") is not None, 5), "the updater was not started")
        pid = int(game.note("pid"))
        check(wait_until(lambda: not os.path.exists("/proc/%d" % pid), 4), "the updater %d was not reaped" % pid)
        check(p.poll() is None, "the game ended before the updater; the check is meaningless")
        check(not zombies_of(p.pid), "zombie children: %r" % zombies_of(p.pid))
        out, err = p.communicate(timeout=30)
    finally:
        if p.poll() is None:
            p.kill()
    r = Run(p.returncode, err, 0)
    expect_clean_exit(r)
    check(game.note("args") == "/checknow", "updater arguments: %r" % game.note("args"))
    called = r.lines("called frame 2 in ")
    check(called and float(called[0].split()[-2]) < 0.5, "the call waited for the updater: %r" % called)
    check(not r.lines("updateAvailable"), "the interactive mode answered: %r" % r.lines("updateAvailable"))


def main():
    case, program, fixtures = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as tmp:
        globals()["case_" + case](Game(program, fixtures, tmp))
    print("PASS")


if __name__ == "__main__":
    main()
