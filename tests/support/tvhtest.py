"""Pieces shared by the Python tests that run the real programs: failing a
check, reading the screenshots the program writes, and running the program
headless with its saved files kept inside the test's own folder.

A script imports it with
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
    import tvhtest
"""
import os
import struct
import subprocess
import sys
import zlib

# What a run needs so that it neither blocks on a message box nor needs a GPU
# or a sound device; a value set by the caller (CTest) wins.
HEADLESS = {"TARVENHOLT_HEADLESS": "1", "LIBGL_ALWAYS_SOFTWARE": "1", "SDL_AUDIODRIVER": "dummy"}

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


# The renderers the screenshot tests run on, each with the same expected pixels.
RENDERERS = ("gl2", "gl1")

# What a failure message starts with (the renderer being checked).
_subject = ""


def fail(text):
    print("FAIL: " + (_subject + ": " if _subject else "") + text)
    sys.exit(1)


def for_each_renderer(function):
    """Calls function(renderer) with the short name of each of RENDERERS;
    a failure meanwhile names the renderer."""
    global _subject
    for renderer in RENDERERS:
        _subject = renderer
        function(renderer)
    _subject = ""


def check(condition, text):
    if not condition:
        fail(text)


def read_png(path):
    """Decodes an 8-bit RGBA PNG (the form the program's screenshots take)
    into (width, height, rows); a row holds R, G, B, A bytes per pixel."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:8] == PNG_SIGNATURE, "%s is not a PNG" % path)
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            check((depth, colour) == (8, 6),
                  "%s: expected 8-bit RGBA, got depth %d colour type %d" % (path, depth, colour))
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b, c = prev[i], (prev[i - 4] if i >= 4 else 0)
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else (b if pb <= pc else c))) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows


def write_png(path, width, height, rgba):
    """Writes a PNG of one colour (R, G, B, A)."""
    raw = b"".join(b"\0" + bytes(rgba) * width for _ in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(PNG_SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def pixel(rows, x, y):
    """The (r, g, b) of one pixel of read_png's rows."""
    return tuple(rows[y][x * 4:x * 4 + 3])


def near(got, wanted, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(got, wanted))


def check_pixels(rows, expected, tolerance):
    """expected holds ((x, y), (r, g, b), what) entries; every channel may be
    off by tolerance."""
    for (x, y), want, what in expected:
        got = pixel(rows, x, y)
        check(near(got, want, tolerance), "%s: pixel (%d, %d) is %r, expected %r" % (what, x, y, got, want))


def program_env(tmp, **extra):
    """The environment of a program run: headless, and with the per-user data
    folder (XDG_DATA_HOME) in tmp, so that saves never reach the user's."""
    env = dict(os.environ)
    for key, value in HEADLESS.items():
        env.setdefault(key, value)
    env["XDG_DATA_HOME"] = os.path.join(tmp, "xdg")
    env.update(extra)
    return env


def run_program(program, config, tmp, frames=None, fixed_dt=None, screenshot=None, options=(), env=None,
                cwd=None, timeout=30):
    """Runs the program to its end on config, in tmp unless cwd says otherwise,
    and returns the subprocess.CompletedProcess with stdout and stderr as text."""
    cmd = [program]
    if frames is not None:
        cmd += ["--frames", str(frames)]
    if fixed_dt is not None:
        cmd += ["--fixed-dt", str(fixed_dt)]
    if screenshot is not None:
        cmd += ["--screenshot", screenshot]
    cmd += list(options) + [config]
    return subprocess.run(cmd, capture_output=True, text=True, timeout=timeout,
                          env=env if env is not None else program_env(tmp), cwd=cwd or tmp)


def openssl_encrypt(data, key_hex):
    """AES-256-CBC with a zero IV and PKCS#7 padding, as the engine's data files use."""
    p = subprocess.run(["openssl", "enc", "-aes-256-cbc", "-K", key_hex, "-iv", "0" * 32],
                       input=data, capture_output=True, timeout=30)
    check(p.returncode == 0, "openssl failed: %r" % p.stderr)
    return p.stdout
