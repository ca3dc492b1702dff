"""Fails when a compiled file reaches, through any chain of includes, a header
that the target compiling it may not use.

    check_includes.py <source dir> <build dir>

Every file the build compiles is taken from <build dir>/compile_commands.json
(fuzzers included: their targets are defined, though not built, without
TVH_FUZZ), with the include folders of its own command. Its includes are
resolved as the compiler resolves them and followed through every header of
the project; <build dir>/layering.txt (tvh_write_layering in
cmake/TvhHelpers.cmake) says what each target and module declares.

The rules, each edge "file F includes header H" judged for the target T that
compiles the file:
- no include names a path with "..";
- a module's file includes other modules only when its module links them, and
  their back ends (BACKENDS of tvh_module) never; a public header of a module
  does not include its own back ends; a room of a module (tvh_rooms) includes
  only the rooms it uses;
- any other file (tests, tools, benchmarks, fuzzers, test helpers) includes a
  module, or a module's helpers in tests/support/<module>, only when T links
  that module itself; a module's back ends only from the module's own tests,
  benchmarks and fuzzers; a helper outside tests/support only from its own
  folder;
- a library header (SDL, OpenGL, Lua, Box2D, libpng, libjpeg, zlib, FreeType)
  included directly needs the library among the includer's own dependencies,
  and reached through other headers, among T's dependencies or the public
  dependencies of what T links; in a module built with LUA_IN_BINDINGS, Lua's
  headers only from its *Binding.cpp files.
"""
import json
import os
import re
import shlex
import sys

SCANNED = ("source", "tools", "tests", "bench", "fuzz")
CPP = (".h", ".hpp", ".cpp", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
OBJECT_TARGET = re.compile(r"CMakeFiles/([^/]+)\.dir/")

# System headers of the libraries whose use must be declared, and the CMake
# targets that provide them.
EXTERNAL = [
    ("SDL", re.compile(r"^SDL[^/]*\.h$"), {"PkgConfig::SDL2"}),
    ("OpenGL", re.compile(r"^GL/"), {"PkgConfig::GLEW", "OpenGL::GL"}),
    ("Lua", re.compile(r"^(lua\.hpp|lua\.h|lauxlib\.h|lualib\.h|luajit\.h)$"), {"PkgConfig::LUA"}),
    ("Box2D", re.compile(r"^box2d/"), {"box2d"}),
    ("libpng", re.compile(r"^png\.h$"), {"PkgConfig::PNG"}),
    ("libjpeg", re.compile(r"^jpeglib\.h$"), {"JPEG::JPEG"}),
    ("zlib", re.compile(r"^zlib\.h$"), {"ZLIB::ZLIB"}),
    ("FreeType", re.compile(r"^ft2build\.h$"), {"PkgConfig::FREETYPE"}),
]


def external_of(header):
    for name, pattern, providers in EXTERNAL:
        if pattern.search(header):
            return name, providers
    return None


class Layering:
    """What CMake declared: modules, back ends, rooms, helpers, targets."""

    def __init__(self, path):
        self.modules = {}  # name -> source folder
        self.backends = {}  # module -> [sub-folder]
        self.rooms = {}  # module -> {room: set of rooms it uses}
        self.helpers = {}  # module -> helper target
        self.lua_in_bindings = set()  # modules whose Lua stack code lives in *Binding.cpp
        self.targets = {}  # name -> (type, folder)
        self.links = {}  # name -> [dependency]
        self.exports = {}  # name -> [dependency its users get]
        with open(path) as f:
            for line in f:
                p = line.split()
                if not p:
                    continue
                kind, rest = p[0], p[1:]
                if kind == "module":
                    self.modules[rest[0]] = os.path.realpath(rest[1])
                elif kind == "backend":
                    self.backends.setdefault(rest[0], []).append(rest[1])
                elif kind == "room":
                    self.rooms.setdefault(rest[0], {})[rest[1]] = set(rest[2:])
                elif kind == "lua-in-bindings":
                    self.lua_in_bindings.add(rest[0])
                elif kind == "helpers":
                    self.helpers[rest[0]] = rest[1]
                elif kind == "target":
                    self.targets[rest[0]] = (rest[1], os.path.realpath(rest[2]))
                elif kind == "links":
                    self.links[rest[0]] = rest[1:]
                elif kind == "exports":
                    self.exports[rest[0]] = [d for d in rest[1:] if not d.startswith("$<LINK_ONLY:")]

    def public_closure(self, names):
        """names and everything their users get, transitively."""
        seen, todo = set(), list(names)
        while todo:
            n = todo.pop()
            if n in seen:
                continue
            seen.add(n)
            todo.extend(self.exports.get(n, []))
        return seen


class Place:
    """Where a real path lies: a module (with its back end or room), a test
    helper folder, or a folder of tests, tools, benchmarks or fuzzers."""

    def __init__(self, kind, name=None, backend=None, room=None, folder=None, public=False):
        self.kind, self.name, self.backend, self.room = kind, name, backend, room
        self.folder, self.public = folder, public


class Checker:
    def __init__(self, source_dir, build_dir):
        self.source_dir = os.path.realpath(source_dir)
        self.layering = Layering(os.path.join(build_dir, "layering.txt"))
        with open(os.path.join(build_dir, "compile_commands.json")) as f:
            self.commands = json.load(f)
        self.support = os.path.join(self.source_dir, "tests", "support")
        self.problems = {}
        self.places = {}
        self.scanned = {}
        self.resolved = {}

    # ---- where files lie ------------------------------------------------

    def place(self, real):
        if real not in self.places:
            self.places[real] = self.find_place(real)
        return self.places[real]

    def find_place(self, real):
        lay = self.layering
        for name, folder in lay.modules.items():
            if real.startswith(folder + os.sep):
                inner = os.path.relpath(real, folder)
                backend = next((b for b in lay.backends.get(name, []) if inner.startswith(b + os.sep)), None)
                parts = inner.split(os.sep)
                room = parts[0] if len(parts) > 1 and parts[0] in lay.rooms.get(name, {}) else None
                public = backend is None and real.endswith((".h", ".hpp"))
                return Place("module", name, backend=backend, room=room, public=public)
        if real.startswith(self.support + os.sep):
            inner = os.path.relpath(real, self.support).split(os.sep)
            return Place("helpers", inner[0] if len(inner) > 1 else None, folder=os.path.dirname(real))
        if real.startswith(os.path.join(self.source_dir, "include", "tvh") + os.sep):
            return Place("module", "tvh", public=True)
        if real.startswith(self.source_dir + os.sep):
            return Place("local", folder=os.path.dirname(real))
        return Place("outside")

    # ---- resolving includes as the compiler does --------------------------

    @staticmethod
    def include_folders(entry):
        args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        quote, normal = [], []
        i = 0
        while i < len(args):
            a = args[i]
            for flag, into in (("-iquote", quote), ("-isystem", normal), ("-I", normal)):
                if a == flag and i + 1 < len(args):
                    into.append(os.path.join(entry["directory"], args[i + 1]))
                    i += 1
                    break
                if a.startswith(flag) and len(a) > len(flag):
                    into.append(os.path.join(entry["directory"], a[len(flag):]))
                    break
            i += 1
        return tuple(quote), tuple(normal)

    def resolve(self, includer, bracket, header, folders):
        key = (os.path.dirname(includer) if bracket == '"' else None, header, folders)
        if key in self.resolved:
            return self.resolved[key]
        quote, normal = folders
        search = ([os.path.dirname(includer)] + list(quote) if bracket == '"' else []) + list(normal)
        found = None
        for folder in search:
            candidate = os.path.join(folder, header)
            if os.path.isfile(candidate):
                found = candidate
                break
        self.resolved[key] = found
        return found

    def includes(self, path):
        real = os.path.realpath(path)
        if real not in self.scanned:
            found = []
            try:
                with open(real, errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m:
                            found.append((number, m.group(1), m.group(2)))
            except OSError:
                pass
            self.scanned[real] = found
        return self.scanned[real]

    # ---- the rules --------------------------------------------------------

    def report(self, real, number, text):
        shown = os.path.relpath(real, self.source_dir)
        self.problems.setdefault("%s:%d: %s" % (shown, number, text), None)

    def module_edge(self, module, frm, to):
        """Why module file frm may not include header to, or None."""
        lay = self.layering
        if to.kind != "module":
            return "a module includes %s, which belongs to no module" % os.path.relpath(to.folder or "", self.source_dir)
        if to.name != module:
            if to.name not in lay.links.get(module, []):
                return "includes %s without a declared dependency on it (module %s)" % (to.name, module)
            if to.backend:
                return "includes the back end %s/%s of another module" % (to.name, to.backend)
            return None
        if to.backend and frm.public:
            return "a public header includes the back end %s/%s" % (to.name, to.backend)
        rooms = lay.rooms.get(module, {})
        if rooms and to.room and to.room != frm.room:
            if frm.room is None:
                return "a file at the top of %s includes the room %s" % (module, to.room)
            if to.room not in rooms[frm.room]:
                return "the room %s includes the room %s, which it does not use" % (frm.room, to.room)
        return None

    def target_edge(self, target, tfolder, frm_real, to, to_real):
        """Why a file of target (not a module's) may not include to, or None."""
        links = self.layering.links.get(target, [])
        if to.kind == "module":
            if to.name not in links:
                return "includes %s without a declared dependency on it (%s)" % (to.name, target)
            if to.backend:
                own = any(tfolder == os.path.join(self.source_dir, top, to.name) for top in ("tests", "bench", "fuzz"))
                if not own:
                    return "includes the back end %s/%s from outside %s's own tests, benchmarks and fuzzers" % (
                        to.name, to.backend, to.name)
            return None
        if to.kind == "helpers" and to.name is not None:
            if to.name not in links and self.layering.helpers.get(to.name) != target:
                return "includes the test helpers of %s without a declared dependency on it (%s)" % (to.name, target)
            return None
        # A folder's own helpers serve its files, and the target's files that
        # the build generates elsewhere.
        if to.kind == "local" and to.folder not in (os.path.dirname(frm_real), tfolder):
            bench_support = os.path.join(self.source_dir, "bench", "support")
            if to.folder == bench_support and frm_real.startswith(os.path.join(self.source_dir, "bench") + os.sep):
                return None
            return "includes %s, a helper of another folder (shared helpers live in tests/support/<module>)" % (
                os.path.relpath(to_real, self.source_dir))
        return None

    def check_unit(self, entry):
        m = OBJECT_TARGET.search(entry.get("output", "") or entry.get("command", ""))
        if not m or m.group(1) not in self.layering.targets:
            return None
        target = m.group(1)
        tfolder = self.layering.targets[target][1]
        # Libraries the build makes from other projects' sources (Box2D) are
        # theirs to lay out.
        if not any(tfolder.startswith(os.path.join(self.source_dir, top)) for top in SCANNED):
            return None
        folders = self.include_folders(entry)
        declared = set(self.layering.links.get(target, []))
        reach = self.layering.public_closure(declared) | {target}
        start = os.path.join(entry["directory"], entry["file"])
        seen, todo = set(), [start]
        while todo:
            path = todo.pop()
            real = os.path.realpath(path)
            if real in seen:
                continue
            seen.add(real)
            frm = self.place(real)
            for number, bracket, header in self.includes(real):
                self.check_edge(target, tfolder, declared, reach, path, real, frm, number, bracket, header, folders,
                                todo)
        return os.path.realpath(start)

    def check_edge(self, target, tfolder, declared, reach, path, real, frm, number, bracket, header, folders, todo):
        if ".." in header.split("/"):
            self.report(real, number, 'includes "%s": no include climbs out of a folder with ".."' % header)
            return
        found = self.resolve(path, bracket, header, folders)
        lib = external_of(header)
        if lib:
            name, providers = lib
            own = set(self.layering.links.get(frm.name, [])) if frm.kind == "module" else declared
            if not providers & own:
                self.report(real, number, "includes <%s> without a declared dependency on %s (%s)" % (
                    header, " or ".join(sorted(providers)), frm.name if frm.kind == "module" else target))
            elif (name == "Lua" and frm.kind == "module" and frm.name in self.layering.lua_in_bindings
                  and not real.endswith("Binding.cpp")):
                self.report(real, number, "includes <%s>: in %s only binding files work on the Lua stack" % (
                    header, frm.name))
            elif not providers & reach:
                self.report(real, number, "brings <%s> into %s, which does not declare %s" % (
                    header, target, " or ".join(sorted(providers))))
            return
        if not found:
            # A quoted include of a module or helper path that the target's
            # include folders do not reach (a back end, a helper or a module it
            # does not link); other misses sit in branches not compiled here.
            first = header.split("/")[0]
            if bracket == '"' and "/" in header and (first in self.layering.modules or first == "support"):
                self.report(real, number, 'includes "%s", which %s cannot reach' % (header, target))
            return
        to_real = os.path.realpath(found)
        to = self.place(to_real)
        if to.kind == "outside":
            return
        if frm.kind == "module":
            why = self.module_edge(frm.name, frm, to)
        else:
            why = self.target_edge(target, tfolder, real, to, to_real)
        if why:
            self.report(real, number, 'includes "%s": %s' % (header, why))
        todo.append(found)

    def run(self):
        compiled = set()
        for entry in self.commands:
            unit = self.check_unit(entry)
            if unit:
                compiled.add(unit)
        for top in SCANNED:
            for folder, _, files in os.walk(os.path.join(self.source_dir, top)):
                for name in files:
                    path = os.path.realpath(os.path.join(folder, name))
                    if name.endswith((".cpp", ".c")) and path not in compiled:
                        self.report(path, 1, "no target compiles it")
        return compiled


def main():
    checker = Checker(sys.argv[1], sys.argv[2])
    compiled = checker.run()
    for p in sorted(checker.problems):
        print(p)
    if checker.problems:
        print("FAIL: %d include(s) break the layering" % len(checker.problems))
        return 1
    print("PASS: %d compiled files and the headers they include follow the layering" % len(compiled))
    return 0


if __name__ == "__main__":
    sys.exit(main())
