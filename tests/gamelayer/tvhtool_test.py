#!/usr/bin/env python3
"""tvhtool encrypt/decrypt/bundle against openssl and the engine's formats.
Usage: tvhtool_test.py TVHTOOL"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tvhtest import fail, openssl_encrypt  # noqa: E402

# A key given as hex on both sides, so openssl needs no knowledge of ours.
HEX = "00112233445566778899aabbccddeeff" "0123456789abcdef0123456789abcdef"


def tool(*args):
    return subprocess.run([TVHTOOL] + list(args), capture_output=True, text=True, timeout=30)


def openssl(data):
    return openssl_encrypt(data, HEX)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    global TVHTOOL
    TVHTOOL = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        p = lambda *parts: os.path.join(tmp, *parts)
        # Lengths around the block size, with UTF-8 and line breaks.
        for n in (0, 1, 15, 16, 17, 31, 32, 1000):
            text = ("x = 'ä%s'\n" % ("a" * n)).encode()[: max(n, 1)] if n else b""
            text = text.decode("utf-8", "ignore").encode()
            write(p("plain.lua"), text)
            if tool("encrypt", "--key", HEX, p("plain.lua"), p("enc.lua")).returncode != 0:
                fail("encrypt failed for %d bytes" % n)
            if read(p("enc.lua")) != openssl(text):
                fail("encrypt differs from openssl for %d bytes" % n)
            write(p("ossl.lua"), openssl(text))
            r = tool("decrypt", "--key", HEX, p("ossl.lua"), p("back.lua"))
            if r.returncode != 0 or read(p("back.lua")) != text:
                fail("decrypt of openssl output for %d bytes: %s" % (n, r.stderr))

        # Folders, with the named keys: every file mirrored, and back again.
        write(p("src", "a.lua"), b"a = 1\n")
        write(p("src", "sub", "b.lua"), b"b = 'two'\n")
        for key in ("script", "save"):
            if tool("encrypt", "--key", key, p("src"), p("enc_" + key)).returncode != 0:
                fail("folder encrypt with --key %s" % key)
            r = tool("decrypt", "--key", key, p("enc_" + key), p("dec_" + key))
            if r.returncode != 0 or read(p("dec_" + key, "sub", "b.lua")) != b"b = 'two'\n":
                fail("folder round trip with --key %s: %s" % (key, r.stderr))
        if read(p("enc_script", "a.lua")) == read(p("enc_save", "a.lua")):
            fail("script and save keys encrypt alike")

        # Errors: a clear message and a non-zero exit.
        cases = [
            (("encrypt", p("missing.lua"), p("x")), "missing.lua"),
            (("encrypt", "--key", "abc", p("src", "a.lua"), p("x")), "Bad key"),
            (("encrypt", "--key", "zz" * 32, p("src", "a.lua"), p("x")), "Bad key"),
            (("decrypt", "--key", "save", p("enc_script", "a.lua"), p("x")), "wrong key"),
            (("decrypt", p("src", "a.lua"), p("x")), "wrong key"),
            (("encrypt", p("src", "a.lua")), "usage"),
            (("bundle", p("missing_dir"), p("x")), "not a folder"),
        ]
        for args, text in cases:
            r = tool(*args)
            if r.returncode == 0 or text not in r.stderr:
                fail("%r: exit %d, stderr %r (expected %r)" % (args, r.returncode, r.stderr, text))

        # Bundle: offsets and sizes address each file's bytes in its data file.
        write(p("data", "scripts", "one.lua"), b"one" * 10)
        write(p("data", "two.bin"), bytes(range(256)))
        r = tool("bundle", "--max-size", "100", p("data"), p("out"))
        if r.returncode != 0:
            fail("bundle: %s" % r.stderr)
        entries = [line.split(",") for line in read(p("out", "bundleIndex.idx")).decode().splitlines()]
        if sorted(e[1] for e in entries) != ["scripts/one.lua", "two.bin"]:
            fail("bundle index names: %r" % entries)
        for data_file, name, offset, size in entries:
            blob = read(p("out", data_file))[int(offset):int(offset) + int(size)]
            if blob != read(p("data", name)):
                fail("bundle entry %s does not hold the file's bytes" % name)
        if len({e[0] for e in entries}) != 2:
            fail("--max-size did not start a second data file: %r" % entries)
    print("PASS")


if __name__ == "__main__":
    main()
