#!/usr/bin/env python3
"""The demo game as built for `make run` holds the art, sounds and fonts its
scripts ask for by name: every sprite at its agreed size (theme layers with
their pivot on the ground's top), every effect a mono 16-bit WAV at the
mixer's rate, the two pieces of music stereo MP3s of 20 to 40 seconds, and
both fonts with the Latin-1 letters and the quotation marks of the German texts.
Usage: demo_data_test.py GAME_DIR TVHTOOL."""
import os
import struct
import subprocess
import sys
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tvhtest import check  # noqa: E402

# name: (width, height) or (width, height, pivot x, pivot y)
SPRITES = {
    "bird_red": (40, 40), "bird_heavy": (56, 56), "bird_split": (36, 36), "bird_split_small": (24, 24),
    "bird_fast": (40, 40), "pig_helmet": (56, 56),
    "ui_button": (260, 64), "ui_button_round": (72, 72), "ui_panel": (520, 400), "ui_tile": (112, 112),
    "ui_tile_locked": (112, 112), "star_full": (56, 56), "star_empty": (56, 56), "star_small_full": (24, 24),
    "star_small_empty": (24, 24), "icon_pause": (40, 40), "icon_restart": (40, 40), "icon_levels": (40, 40),
    "icon_next": (40, 40), "icon_play": (40, 40), "icon_back": (40, 40), "slider_track": (240, 12),
    "slider_knob": (32, 32), "check_on": (40, 40), "check_off": (40, 40), "aim_dot": (12, 12),
    "title_logo": (640, 160),
    "hills_far": (1024, 320, 0, 280), "hills_near": (1024, 280, 0, 220), "grass_front": (512, 96, 0, 12),
    "mesas_far": (1024, 320, 0, 280), "mesas_near": (1024, 280, 0, 220), "sand_front": (512, 96, 0, 12),
    "cactus": (48, 96),
}
EFFECTS = ["impact", "destroy", "throw", "wood_rolling", "rock_rolling", "light_rolling", "impact_wood",
           "impact_stone", "impact_glass", "break_wood", "break_stone", "break_glass", "pig_hit", "pig_pop",
           "bird_hit", "split", "boost", "click", "win", "lose", "star", "stretch"]
MUSIC = ["music_menu", "music_level"]
FONTS = {"hud": 20, "title": 40}
GERMAN = "äöüÄÖÜßé„“…–"


def chunk(path, tag):
    with open(path, "rb") as f:
        data = f.read()
    check(data[:4] == b"TUV8", "%s is not a resource file" % path)
    at = 8
    while at < len(data):
        name, size = data[at:at + 4], struct.unpack(">i", data[at + 4:at + 8])[0]
        if name == tag:
            return data[at + 8:at + 8 + size]
        at += 8 + size
    check(False, "%s has no %s chunk" % (path, tag.decode()))


def utf(data, at):
    n = struct.unpack(">h", data[at:at + 2])[0]
    return data[at + 2:at + 2 + n].decode(), at + 2 + n


def sprites(path):
    data = chunk(path, b"SPRT")
    _, at = utf(data, 2)
    count = struct.unpack(">h", data[at:at + 2])[0]
    at += 2
    table = {}
    for _ in range(count):
        name, at = utf(data, at)
        table[name] = struct.unpack(">6h", data[at:at + 12])
        at += 12
    return table


def check_sprites(game):
    table = sprites(os.path.join(game, "data", "images", "demo.dat"))
    for name, want in SPRITES.items():
        check(name in table, "the sheet has no sprite %s" % name)
        _, _, w, h, px, py = table[name]
        got = (w, h, px, py) if len(want) == 4 else (w, h)
        check(got == want, "sprite %s: %r, agreed %r" % (name, got, want))


def check_sounds(game, tvhtool):
    folder = os.path.join(game, "data", "sounds")
    for name in EFFECTS + MUSIC:
        ext = ".mp3" if name in MUSIC else ".wav"
        check(os.path.exists(os.path.join(folder, name + ext)), "no sound %s%s" % (name, ext))
    for name in EFFECTS:
        with wave.open(os.path.join(folder, name + ".wav")) as w:
            form = (w.getnchannels(), w.getframerate(), w.getsampwidth())
            check(form == (1, 44100, 2), "%s.wav: channels, rate, bytes %r" % (name, form))
            check(w.getnframes() > 1000, "%s.wav holds only %d frames" % (name, w.getnframes()))
    for name in MUSIC:
        p = subprocess.run([tvhtool, "info", os.path.join(folder, name + ".mp3")], capture_output=True, text=True)
        check(p.returncode == 0, "%s.mp3: %s" % (name, p.stderr))
        info = dict(line.split(": ", 1) for line in p.stdout.splitlines() if ": " in line)
        seconds = int(info["frames"]) / 44100.0
        check(info["kind"] == "MP3" and info["channels"] == "2" and info["rate"] == "44100",
              "%s.mp3: %r" % (name, info))
        check(20 <= seconds <= 40, "%s.mp3 lasts %.1f s" % (name, seconds))


def check_fonts(game):
    for name, size in FONTS.items():
        data = chunk(os.path.join(game, "data", "fonts", name + ".fnt"), b"FONT")
        _, at = utf(data, 2)
        count = struct.unpack(">h", data[at + 4:at + 6])[0]
        glyphs = [struct.unpack(">6h", data[at + 6 + 12 * i:at + 18 + 12 * i]) for i in range(count)]
        codes = {g[0] for g in glyphs}
        missing = [c for c in GERMAN if ord(c) not in codes]
        check(not missing, "font %s lacks %s" % (name, "".join(missing)))
        tallest = max(g[4] for g in glyphs)
        check(size * 0.7 <= tallest <= size * 1.3, "font %s: tallest glyph %d px, asked %d px" % (name, tallest, size))


def main():
    game, tvhtool = sys.argv[1], sys.argv[2]
    check_sprites(game)
    check_sounds(game, tvhtool)
    check_fonts(game)
    print("PASS")


if __name__ == "__main__":
    main()
