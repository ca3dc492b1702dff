#!/usr/bin/env python3
"""Writes the script API reference (docs/scripting-api.md) from the checked-in
lists in docs/api: script-api.txt (the functions the scripts call, held to the
engine by a test), callbacks.txt (what the engine calls and the values it
fills) and subjects.txt (grouping and introductions).

    gen-scripting-api.py API_DIR OUT.md          write the reference
    gen-scripting-api.py --check API_DIR REF.md  exit 1 when REF.md differs
"""
import difflib
import re
import sys

TYPES = {"S": "string", "N": "number", "B": "boolean", "T": "table"}


class ListError(Exception):
    pass


def rows(path):
    """(section, fields, line number) for every row of a list file; a
    section line is "[name]"."""
    section = None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1]
                continue
            fields = [field.strip() for field in line.split("|")]
            if section is None or any(not field for field in fields):
                raise ListError("%s:%d: malformed line: %s" % (path, number, line))
            yield section, fields, number


def read_functions(path):
    """Object name -> list of (name, arguments, results, meaning)."""
    objects = {}
    for section, fields, number in rows(path):
        if len(fields) != 4:
            raise ListError("%s:%d: expected 4 fields" % (path, number))
        objects.setdefault(section, []).append(tuple(fields))
    return objects


def read_callbacks(path):
    callbacks, tables = [], []
    for section, fields, number in rows(path):
        if section == "callbacks" and len(fields) == 5:
            callbacks.append(tuple(fields))
        elif section.startswith("tables:") and len(fields) == 4:
            tables.append((section[len("tables:"):].strip(),) + tuple(fields))
        else:
            raise ListError("%s:%d: unexpected line in [%s]" % (path, number, section))
    return callbacks, tables


def read_subjects(path):
    """(objects: name -> (title, intro lines), subjects: [(object, title, intro, names)])."""
    objects, subjects, current = {}, [], None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("@"):
                name, title = line[1:].split(" ", 1)
                current = objects[name] = (title, [])
            elif line.startswith("["):
                name, title = re.match(r"\[(\w+)\]\s*(.*)", line).groups()
                current = (name, title, [], [])
                subjects.append(current)
            elif line.startswith("> "):
                (current[1] if len(current) == 2 else current[2]).append(line[2:])
            elif line == ">":
                (current[1] if len(current) == 2 else current[2]).append("")
            else:
                current[3].extend(line.split())
    return objects, subjects


def split_top(text):
    """Splits at the commas outside braces."""
    parts, depth, piece = [], 0, ""
    for c in text:
        depth += c == "{"
        depth -= c == "}"
        if c == "," and depth == 0:
            parts.append(piece)
            piece = ""
        else:
            piece += c
    parts.append(piece)
    return parts


def type_text(code):
    """"N" -> number; "N or S" -> number or string; "T{a, b}" -> table {a, b}."""
    keys = ""
    m = re.match(r"(.*?)\{(.*)\}$", code)
    if m:
        code, keys = m.group(1), " {" + m.group(2).strip() + "}"
    words = [TYPES.get(w, w) for w in code.split()]
    return " ".join(words) + keys


def parameters(field):
    """(signature text, [(name, type text, optional)]) of an argument or result field."""
    if field == "-":
        return "", []
    signature, described = [], []
    depth = 0
    for piece in split_top(field):
        opens = piece.count("[")
        closes = piece.count("]")
        core = piece.replace("[", "").replace("]", "").strip()
        name, _, code = core.partition(":")
        depth += opens
        described.append((name.strip(), type_text(code.strip()), depth > 0))
        depth -= closes
        signature.append("[" * opens + name.strip() + "]" * closes)
    return ", ".join(signature), described


def signature_of(name, arguments):
    return "%s(%s)" % (name, parameters(arguments)[0])


def describe(items, none):
    if not items:
        return none
    out = []
    for name, kind, optional in items:
        out.append("`%s` %s%s" % (name, kind, " (optional)" if optional else ""))
    return ", ".join(out)


def anchor(title):
    slug = re.sub(r"[^\w\- ]", "", title.lower()).strip().replace(" ", "-")
    return "#" + slug


def function_entry(prefix, row):
    name, arguments, results, meaning = row
    _, args = parameters(arguments)
    _, res = parameters(results)
    return ["#### `%s%s`" % (prefix, signature_of(name, arguments)), "",
            meaning[0].upper() + meaning[1:] + ".", "",
            "Arguments: %s. Returns: %s." % (describe(args, "none"), describe(res, "nothing")), ""]


def callback_entry(row):
    name, arguments, when, needed, meaning = row
    _, args = parameters(arguments)
    need = "every game defines it" if needed == "always" else "needed " + needed
    return ["### `%s`" % signature_of(name, arguments), "",
            "Called by the engine %s; %s." % (when, need), "",
            "Arguments: %s. %s." % (describe(args, "none"), meaning[0].upper() + meaning[1:]), ""]


def table_groups(tables):
    groups = {}
    for row in tables:
        groups.setdefault(row[0], []).append(row[1:])
    return groups


def prefix_of(object_name):
    return "" if object_name == "game" else object_name + "."


def build(api_dir):
    functions = read_functions(api_dir + "/script-api.txt")
    callbacks, tables = read_callbacks(api_dir + "/callbacks.txt")
    object_texts, subjects = read_subjects(api_dir + "/subjects.txt")

    out = ["# Tarvenholt script API", "",
           "<!-- Generated by tools/gen-scripting-api.py from docs/api/script-api.txt, docs/api/callbacks.txt and",
           "     docs/api/subjects.txt. Edit those files, then run `make docs`. -->", "",
           "Everything a game script can call, everything the engine calls in a game's scripts, and every value",
           "the engine keeps for them. The tutorial [making-a-game.md](making-a-game.md) shows them at work.", "",
           "Types: string, number, boolean, table. Functions with a fixed list of arguments are strict: each",
           "argument must have its type (a numeric string is no number) and none may be missing; a wrong one",
           "raises the error \"Excepted type NUMBER at stack position 1 but found STRING\" with the call stack,",
           "where the position is the argument's. Optional arguments are marked; an argument in brackets inside",
           "a signature may be left out together with those after it.", ""]

    placed = {}
    sections = []
    for object_name, rows_of_object in functions.items():
        by_name = {row[0]: row for row in rows_of_object}
        groups = []
        for subject_object, title, intro, names in subjects:
            if subject_object != object_name:
                continue
            chosen = [by_name[n] for n in names if n in by_name and n not in placed.get(object_name, set())]
            placed.setdefault(object_name, set()).update(row[0] for row in chosen)
            if chosen:
                groups.append((title, intro, chosen))
        rest = [row for row in rows_of_object if row[0] not in placed.get(object_name, set())]
        if rest:
            groups.append(("Other functions of %s" % object_name, [], rest))
        sections.append((object_name, groups))

    out.append("## Contents")
    out.append("")
    out.append("- [Callbacks: what the engine calls](%s)" % anchor("Callbacks: what the engine calls"))
    for object_name, groups in sections:
        title = object_texts.get(object_name, (object_name, []))[0]
        out.append("- [%s](%s)" % (title, anchor(title)))
        for group_title, _, _ in groups:
            out.append("  - [%s](%s)" % (group_title, anchor(group_title)))
    out.append("- [Tables and values the engine fills](%s)" % anchor("Tables and values the engine fills"))
    for title in table_groups(tables):
        out.append("  - [%s](%s)" % (title, anchor(title)))
    out.append("")

    out += ["## Callbacks: what the engine calls", "",
            "The engine calls these functions of the game object by name. A function the engine calls that the",
            "game has not defined ends the game with \"Script function 'NAME' is not defined (called by the",
            "engine WHEN)\"; an error inside one names it the same way, followed by the file, line and call",
            "stack. `tarvenholt --check DIR` reports the missing ones before the game runs.", ""]
    for row in callbacks:
        out += callback_entry(row)

    for object_name, groups in sections:
        title, intro = object_texts.get(object_name, (object_name, []))
        out += ["## " + title, ""] + intro + ([""] if intro else [])
        for group_title, group_intro, chosen in groups:
            out += ["### " + group_title, ""] + group_intro + ([""] if group_intro else [])
            for row in chosen:
                out += function_entry(prefix_of(object_name), row)

    out += ["## Tables and values the engine fills", "",
            "Keys of the game object (so, globals of the scripts) and keys inside its tables. `[name]` stands",
            "for every object's or joint's name.", ""]
    for title, group in table_groups(tables).items():
        out += ["### " + title, "", "| key | type | written | meaning |", "|---|---|---|---|"]
        for path, kind, written, meaning in group:
            kind_text = re.sub(r"\{(\w+):(\w)\}", lambda m: " of %s → %s" % (m.group(1), TYPES[m.group(2)]),
                               kind)
            kind_text = TYPES.get(kind_text[0], kind_text[0]) + kind_text[1:] if kind_text else kind_text
            out.append("| `%s` | %s | %s | %s |" % (path, kind_text, written, meaning))
        out.append("")
    return "\n".join(out).rstrip("\n") + "\n"


def main(argv):
    try:
        if len(argv) == 4 and argv[1] == "--check":
            text = build(argv[2])
            with open(argv[3], encoding="utf-8") as f:
                old = f.read()
            if old != text:
                sys.stdout.writelines(difflib.unified_diff(old.splitlines(True), text.splitlines(True),
                                                           argv[3], "generated", n=1))
                print("FAIL: %s is out of date with %s; run `make docs`" % (argv[3], argv[2]))
                return 1
            print("PASS: %s is up to date" % argv[3])
            return 0
        if len(argv) == 3:
            text = build(argv[1])
            with open(argv[2], "w", encoding="utf-8") as f:
                f.write(text)
            return 0
    except (ListError, OSError) as e:
        print("FAIL: %s" % e)
        return 1
    print(__doc__.strip())
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
