#!/usr/bin/env python3
"""`tvhtool package` on starting games: the folder for players and its
archive, unpacked elsewhere and started through its launcher from another
working folder (saves in the data folder, the game's own folder untouched),
two games keeping separate save folders, a damaged bundle refused with a
message, the menu entry, the game's .deb run on the engine, a built game
packed, and the refusals.
Usage: game_package_test.py TVHTOOL TARVENHOLT. Run under xvfb-run."""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tvhtest import check, program_env, read_png  # noqa: E402

PUBLISHER = "Tarvenholt Games"  # the starting game's


def run(args, **kw):
    kw.setdefault("timeout", 180)
    return subprocess.run(args, capture_output=True, text=True, **kw)


def ok(args, **kw):
    p = run(args, **kw)
    check(p.returncode == 0, "%s failed (%d):\n%s%s" % (" ".join(args), p.returncode, p.stdout, p.stderr))
    return p


def tree(folder):
    """Every file below folder with its SHA-256."""
    files = {}
    for d, _, names in os.walk(folder):
        for n in names:
            with open(os.path.join(d, n), "rb") as f:
                files[os.path.relpath(os.path.join(d, n), folder)] = hashlib.sha256(f.read()).hexdigest()
    return files


def play(launcher, tmp, cwd, frames=45, screenshot=None, xdg="xdg"):
    args = [launcher, "--frames", str(frames), "--fixed-dt", "0.0333"]
    if screenshot:
        args += ["--screenshot", screenshot]
    return run(args, cwd=cwd, env=program_env(tmp, XDG_DATA_HOME=os.path.join(tmp, xdg)), timeout=120)


def check_folder(dist, game_id, name):
    folder = os.path.join(dist, game_id)
    for f in (game_id, "tarvenholt", "game/config.lua", "game/bundle.sha256", "game/data/bundleIndex.idx",
              game_id + ".png", game_id + ".desktop", "README.txt"):
        check(os.path.isfile(os.path.join(folder, f)), "%s lacks %s" % (folder, f))
    data = sorted(os.listdir(os.path.join(folder, "game", "data")))
    check(all(n == "bundleIndex.idx" or re.match(r"data\d+\.dat$", n) for n in data),
          "loose files beside the bundle: %r" % data)
    for f in (game_id, "tarvenholt"):
        check(os.access(os.path.join(folder, f), os.X_OK), f + " is not executable")
    p = run(["desktop-file-validate", os.path.join(folder, game_id + ".desktop")])
    check(p.returncode == 0 and not p.stdout.strip(), "the menu entry is not valid:\n" + p.stdout + p.stderr)
    with open(os.path.join(folder, "README.txt")) as f:
        readme = f.read()
    for text in (name, "%s/%s/" % (PUBLISHER, name), "libSDL2-2.0.so.0", "./" + game_id):
        check(text in readme, "README.txt does not mention %r:\n%s" % (text, readme))


def unpack(archive, into):
    os.makedirs(into)
    with tarfile.open(archive) as t:
        names = t.getnames()
        t.extractall(into)
    return names


def check_unpacked_play(dist, tmp):
    """The archive unpacked into a fresh folder, started from elsewhere: it plays, saves into
    XDG_DATA_HOME/<publisher>/<product>, and writes nothing into its own folder."""
    names = unpack(os.path.join(dist, "blocks.tar.gz"), os.path.join(tmp, "players"))
    check(all(n == "blocks" or n.startswith("blocks/") for n in names), "the archive holds %r" % names[:5])
    folder = os.path.join(tmp, "players", "blocks")
    before = tree(folder)
    elsewhere = os.path.join(tmp, "elsewhere")
    os.makedirs(elsewhere)
    shot = os.path.join(tmp, "blocks.png")
    p = play(os.path.join(folder, "blocks"), tmp, elsewhere, screenshot=shot)
    check(p.returncode == 0, "the launcher ended with %d:\n%s" % (p.returncode, p.stderr))
    width, height, rows = read_png(shot)
    colours = {rows[y][x * 4:x * 4 + 3] for y in range(0, height, 8) for x in range(0, width, 8)}
    check((width, height) == (640, 400) and len(colours) > 2,
          "the game's frame is %dx%d with %d colours" % (width, height, len(colours)))
    saves = os.path.join(tmp, "xdg", PUBLISHER, "blocks")
    check(sorted(os.listdir(saves)) == ["highscores.lua", "settings.lua"],
          "the save folder holds %r" % os.listdir(saves))
    check(tree(folder) == before, "the game wrote into its own folder")
    check(os.listdir(elsewhere) == [], "the game wrote into the working folder: %r" % os.listdir(elsewhere))
    return folder


def check_separate_saves(tvhtool, src, dist, tmp):
    """A second game, whose name has a space, packed into the same folder, saves apart from the first."""
    ok([tvhtool, "new", os.path.join(src, "Other Game")])
    ok([tvhtool, "package", os.path.join(src, "Other Game"), dist])
    first = os.path.join(tmp, "xdg", PUBLISHER, "blocks")
    first_saves = tree(first)
    p = play(os.path.join(dist, "other-game", "other-game"), tmp, tmp)
    check(p.returncode == 0, "the second game ended with %d:\n%s" % (p.returncode, p.stderr))
    second = os.path.join(tmp, "xdg", PUBLISHER, "Other Game")
    check(os.path.isfile(os.path.join(second, "settings.lua")), "the second game saved nothing in %s" % second)
    check(tree(first) == first_saves, "the second game changed the first one's saves")
    check(os.path.isdir(os.path.join(dist, "blocks")), "packing the second game removed the first")


def check_damaged(folder, tmp):
    """A changed data file or a missing index stops the launcher before the engine starts."""
    def overwrite(path):
        with open(path, "r+b") as f:
            f.write(b"\xff\xfe")
    cases = (("data/data0.dat", overwrite), ("data/bundleIndex.idx", os.remove))
    for i, (name, damage) in enumerate(cases):
        copy = os.path.join(tmp, "damaged%d" % i)
        shutil.copytree(folder, copy, symlinks=True)
        damage(os.path.join(copy, "game", name))
        p = play(os.path.join(copy, "blocks"), tmp, tmp, xdg="xdg-damaged")
        expected = "blocks cannot start: its files are damaged (%s). Unpack the game again." % name
        check(p.returncode == 1 and expected in p.stderr, "%s damaged: exit %d, stderr %r" % (name, p.returncode,
                                                                                          p.stderr))
        check(not os.path.exists(os.path.join(tmp, "xdg-damaged")), "the engine started on a damaged game")


def check_menu_entry(folder, tmp):
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(tmp, "xdg-menu"))
    ok([os.path.join(folder, "blocks"), "--add-to-menu"], env=env)
    entry = os.path.join(tmp, "xdg-menu", "applications", "blocks.desktop")
    p = run(["desktop-file-validate", entry])
    check(p.returncode == 0 and not p.stdout.strip(), "the added menu entry is not valid:\n" + p.stdout)
    with open(entry) as f:
        text = f.read()
    check('Exec="%s/blocks"' % folder in text and "Icon=%s/blocks.png" % folder in text,
          "the menu entry does not name the unpacked folder:\n" + text)
    ok([os.path.join(folder, "blocks"), "--remove-from-menu"], env=env)
    check(not os.path.exists(entry), "--remove-from-menu left the entry")


def check_deb(dist, program, tmp):
    """The game's .deb: it depends on the engine's package, holds the game and no engine, and its
    launcher runs the engine of the installed system (here the build's, put where the engine's package
    puts it, beside the launcher in /usr/games) from the installed place."""
    deb = os.path.join(dist, "blocks_0.1.0_all.deb")
    fields = dict(re.findall(r"^(\S+): (.*)$", ok(["dpkg-deb", "--field", deb]).stdout, re.M))
    check(re.fullmatch(r"tarvenholt \(>= [0-9.]+\)", fields.get("Depends", "")), "Depends: %r" % fields.get("Depends"))
    check((fields.get("Package"), fields.get("Version"), fields.get("Architecture"), fields.get("Maintainer")) ==
          ("blocks", "0.1.0", "all", "Block Maker <maker@blocks.example>"), "control fields %r" % fields)
    contents = ok(["dpkg-deb", "--contents", deb]).stdout
    for name in ("usr/games/blocks", "usr/share/games/blocks/config.lua", "usr/share/games/blocks/bundle.sha256",
                 "usr/share/games/blocks/data/bundleIndex.idx", "usr/share/applications/blocks.desktop",
                 "usr/share/icons/hicolor/48x48/apps/blocks.png", "usr/share/doc/blocks/README"):
        check(" ./" + name + "\n" in contents, "the game's package lacks " + name)
    check("/tarvenholt\n" not in contents, "the game's package carries the engine")
    root = os.path.join(tmp, "root")
    ok(["dpkg", "-x", deb, root])
    shutil.copy(program, os.path.join(root, "usr", "games", "tarvenholt"))
    p = play(os.path.join(root, "usr", "games", "blocks"), tmp, tmp, xdg="xdg-deb")
    check(p.returncode == 0, "the installed launcher ended with %d:\n%s" % (p.returncode, p.stderr))
    check(os.path.isfile(os.path.join(tmp, "xdg-deb", PUBLISHER, "blocks", "settings.lua")), "no saves")


def check_built_game(tvhtool, src, tmp):
    """A built game (no build.lua) with loose data: bundled here; its version and icon from the options."""
    built = os.path.join(tmp, "built")
    ok([tvhtool, "build", os.path.join(src, "blocks"), built])
    dist = os.path.join(tmp, "dist-built")
    p = run([tvhtool, "package", built, dist])
    check(p.returncode == 1 and "the game has no version" in p.stderr, "a built game without --version: %r" % p.stderr)
    ok([tvhtool, "package", "--version", "2.0", "--icon", os.path.join(src, "blocks", "sprites", "box.png"), built, dist])
    p = play(os.path.join(dist, "blocks", "blocks"), tmp, tmp, xdg="xdg-built")
    check(p.returncode == 0, "the packed built game ended with %d:\n%s" % (p.returncode, p.stderr))
    with open(os.path.join(dist, "blocks", "README.txt")) as f:
        check(f.readline().strip() == "blocks 2.0", "the version of --version is not in the README")


def check_refusals(tvhtool, src, tmp):
    game = os.path.join(src, "blocks")
    with open(os.path.join(game, "config.lua")) as f:
        config = f.read()
    with open(os.path.join(game, "build.lua")) as f:
        build = f.read()
    cases = (
        ("config.lua", config.replace('publisher = "%s"' % PUBLISHER, ""), build, "needs publisher and product"),
        ("build.lua", config, build.replace('version = "0.1.0", ', ""), "the game has no version"),
        ("build.lua", config, build.replace('version = "0.1.0"', 'version = "one"'), 'version "one" must start'),
        ("build.lua", config, build.replace("sprites/box.png", "texts.lua"), "must be a PNG or an SVG"),
        ("build.lua", config, build.replace('version = "0.1.0"', 'version = "0.1.0", id = "game"'), "would clash"),
        ("config.lua", config.replace('datapath = "data/"', 'datapath = "."'), build, "datapath must name a folder"),
        ("build.lua", config, build.replace("<maker@blocks.example>", "maker"), 'must have the form "Name <address>"'),
        ("build.lua", config, build.replace("package.maintainer", "local unused"), "--deb needs the package's maintainer"),
    )
    for i, (changed, new_config, new_build, message) in enumerate(cases):
        copy = os.path.join(tmp, "refused%d" % i, "blocks")
        shutil.copytree(game, copy)
        for name, text in (("config.lua", new_config), ("build.lua", new_build)):
            with open(os.path.join(copy, name), "w") as f:
                f.write(text)
        p = run([tvhtool, "package", "--deb", copy, os.path.join(tmp, "refused%d" % i, "dist")])
        check(p.returncode == 1 and message in p.stderr, "%s changed: expected %r, got %d %r" %
              (changed, message, p.returncode, p.stderr))
    taken = os.path.join(tmp, "taken")
    os.makedirs(os.path.join(taken, "blocks"))
    open(os.path.join(taken, "blocks", "mine.txt"), "w").close()
    p = run([tvhtool, "package", game, taken])
    check(p.returncode == 1 and "was not made by tvhtool package" in p.stderr, "a folder in the way: %r" % p.stderr)
    check(os.path.isfile(os.path.join(taken, "blocks", "mine.txt")), "the folder in the way was removed")


def main():
    tvhtool, program = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory() as tmp:
        src, dist = os.path.join(tmp, "src"), os.path.join(tmp, "dist")
        ok([tvhtool, "new", os.path.join(src, "blocks")])
        with open(os.path.join(src, "blocks", "build.lua"), "a") as f:
            f.write('package.maintainer = "Block Maker <maker@blocks.example>"\n')
        ok([tvhtool, "package", "--deb", os.path.join(src, "blocks"), dist])
        check_folder(dist, "blocks", "blocks")
        folder = check_unpacked_play(dist, tmp)
        # Packing again replaces the folder it made.
        ok([tvhtool, "package", os.path.join(src, "blocks"), dist])
        check_separate_saves(tvhtool, src, dist, tmp)
        check_damaged(folder, tmp)
        check_menu_entry(folder, tmp)
        check_deb(dist, program, tmp)
        check_built_game(tvhtool, src, tmp)
        check_refusals(tvhtool, src, tmp)
    print("PASS")


if __name__ == "__main__":
    main()
