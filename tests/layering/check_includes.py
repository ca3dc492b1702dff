"""Fails when a C++ file includes a module, or a platform library, that the
target building it does not declare.

    check_includes.py <source dir> <build dir>/layering.txt

layering.txt is written when the build is configured (tvh_write_layering in
cmake/TvhHelpers.cmake). A file belongs to the targets that compile it; a
header belongs to the targets defined in its folder or the nearest folder
above that defines any. An include "m/File.h" needs m to be the target's own
module or one it links itself: reaching m only through another module's
public dependencies does not count, so every edge of the module graph is
written where it is used.
"""
import os
import re
import sys

SCANNED = ("source", "tools", "tests", "bench", "fuzz")
CPP = (".h", ".hpp", ".cpp", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# System headers of the libraries whose use must be declared, and the CMake
# targets that provide them.
EXTERNAL = [
    (re.compile(r"^SDL[^/]*\.h$"), {"PkgConfig::SDL2"}),
    (re.compile(r"^GL/"), {"PkgConfig::GLEW", "OpenGL::GL"}),
    (re.compile(r"^lua\.hpp$|^lua\.h$|^lauxlib\.h$|^lualib\.h$"), {"PkgConfig::LUA"}),
    (re.compile(r"^box2d/"), {"box2d"}),
    (re.compile(r"^png\.h$"), {"PkgConfig::PNG"}),
    (re.compile(r"^jpeglib\.h$"), {"JPEG::JPEG"}),
    (re.compile(r"^zlib\.h$"), {"ZLIB::ZLIB"}),
    (re.compile(r"^ft2build\.h$"), {"PkgConfig::FREETYPE"}),
]


class Target:
    def __init__(self, name, folder, deps):
        self.name, self.folder, self.deps = name, folder, set(deps)


def read_layering(path):
    roots, targets, sources = {}, {}, {}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            if parts[0] == "root":
                roots[parts[1]] = parts[2]
            elif parts[0] == "target":
                targets[parts[1]] = Target(parts[1], os.path.realpath(parts[2]), parts[3:])
            elif parts[0] == "source":
                sources.setdefault(os.path.realpath(" ".join(parts[2:])), set()).add(parts[1])
    return roots, targets, sources


def owners(path, targets, sources, by_folder):
    if path in sources:
        return [targets[t] for t in sorted(sources[path]) if t in targets]
    folder = os.path.dirname(path)
    while folder and folder != os.path.dirname(folder):
        if folder in by_folder:
            return by_folder[folder]
        folder = os.path.dirname(folder)
    return []


def allowed_roots(target, roots):
    root_of = {t: r for r, t in roots.items()}
    allowed = {root_of[d] for d in target.deps if d in root_of}
    if target.name in root_of:
        allowed.add(root_of[target.name])
    return allowed


def check_file(path, shown, own, roots, problems):
    allowed = set()
    declared = set()
    for t in own:
        allowed |= allowed_roots(t, roots)
        declared |= t.deps
    names = ", ".join(t.name for t in own)
    with open(path, errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            header = m.group(2)
            first = header.split("/")[0]
            if "/" in header and first in roots and first not in allowed:
                problems.append('%s:%d: includes "%s" without a declared dependency on %s (%s)'
                                % (shown, number, header, roots[first], names))
                continue
            for pattern, providers in EXTERNAL:
                if pattern.search(header) and not providers & declared:
                    problems.append("%s:%d: includes <%s> without a declared dependency on %s (%s)"
                                    % (shown, number, header, " or ".join(sorted(providers)), names))


def main():
    source_dir, layering = os.path.realpath(sys.argv[1]), sys.argv[2]
    roots, targets, sources = read_layering(layering)
    by_folder = {}
    for t in targets.values():
        by_folder.setdefault(t.folder, []).append(t)
    problems, checked = [], 0
    for top in SCANNED:
        base = os.path.join(source_dir, top)
        # A folder whose targets this build leaves out (benchmarks, fuzzers)
        # cannot be judged.
        if not any(f == base or f.startswith(base + os.sep) for f in by_folder):
            continue
        for folder, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith(CPP):
                    continue
                path = os.path.join(folder, name)
                shown = os.path.relpath(path, source_dir)
                own = owners(path, targets, sources, by_folder)
                if not own:
                    problems.append("%s: no target builds it or owns its folder" % shown)
                    continue
                check_file(path, shown, own, roots, problems)
                checked += 1
    for p in problems:
        print(p)
    if problems:
        print("FAIL: %d include(s) break the layering" % len(problems))
        return 1
    print("PASS: %d files follow the layering" % checked)
    return 0


if __name__ == "__main__":
    sys.exit(main())
