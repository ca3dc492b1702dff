#!/usr/bin/env python3
"""Runs tarvenholt on the drawing fixture with the OpenGL 2.0 renderer and
checks the screenshot pixel by pixel. Usage: draw_script_test.py PROGRAM
FIXTURE_DIR GAME_DATA_DIR. Run under xvfb-run."""
import os
import struct
import subprocess
import sys
import tempfile
import zlib


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def read_png(path):
    """Decodes an 8-bit RGBA PNG into rows of (r, g, b, a) tuples."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("screenshot is not a PNG")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if (depth, colour) != (8, 6):
                fail("screenshot is not 8-bit RGBA")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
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
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        prev = line
    return width, height, rows


def main():
    program, fixture, data = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as tmp:
        config = os.path.join(tmp, "config.lua")
        with open(config, "w") as f:
            f.write('name = "draw test"\nwidth = 64\nheight = 48\nrenderer = { "gl2" }\n'
                    'publisher = "TvhTest"\nproduct = "Draw"\ndatapath = "%s/"\nscriptPath = "%s"\n'
                    % (data, fixture))
        shot = os.path.join(tmp, "shot.png")
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(tmp, "xdg"))
        p = subprocess.run([program, "--frames", "2", "--screenshot", shot, config],
                           capture_output=True, text=True, timeout=30, env=env, cwd=tmp)
        if p.returncode != 0:
            fail("exit code %d: %s" % (p.returncode, p.stderr[-2000:]))
        width, height, rows = read_png(shot)
        if (width, height) != (64, 48):
            fail("screenshot is %dx%d" % (width, height))

        def near(px, want, tolerance=3):
            return all(abs(a - b) <= tolerance for a, b in zip(px[:3], want))

        expected = [
            ((11, 10), (255, 0, 0), "red rectangle"),
            ((5, 10), (255, 128, 128), "half-transparent white over red"),
            ((29, 10), (0, 255, 0), "green rectangle moved by the translation"),
            ((8, 28), (0, 0, 255), "blue rectangle translated and scaled"),
            ((48, 10), (255, 255, 255), "white bar turned about its origin"),
            ((55, 4), (0, 0, 0), "where the unturned bar would be"),
            ((16, 10), (0, 0, 0), "between red and green"),
            ((40, 25), (0, 0, 0), "background"),
            ((2, 2), (0, 0, 0), "top-left corner"),
        ]
        for (x, y), want, what in expected:
            if not near(rows[y][x], want):
                fail("%s: pixel %d,%d is %r, expected %r" % (what, x, y, rows[y][x][:3], want))
        line = [rows[y][30][:3] for y in (39, 40)]
        if (255, 255, 0) not in line:
            fail("yellow line missing at x 30: %r" % line)
        if rows[44][30][:3] != (0, 0, 0):
            fail("line too thick: %r" % (rows[44][30][:3],))
    print("PASS")


main()
