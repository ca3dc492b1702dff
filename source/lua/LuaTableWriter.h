// Writes a Lua table as Lua source that reads back to the same values.
//
// The top level is a sequence of `key = value` statements, so running the text
// with an empty table as its environment rebuilds the table, and files written
// in that form by older versions still load. Nested tables are blocks with four
// spaces of indentation per level, one `key = value,` line per entry.
//
// - Numbers keep every bit: the shortest of 15 to 17 significant digits that
//   reads back exactly (integers as integers); infinities, NaN and -0 as
//   expressions that evaluate to them at run time.
// - Strings are escaped as Lua's %q would read them (quote, backslash, line
//   feed, carriage return, zero and other control bytes).
// - Keys that are names are written bare; other strings (keywords, "10", ...),
//   numbers and booleans in brackets. At the top level a key that is not a name
//   cannot form a statement, so the writer throws LuaException before writing
//   anything.
// - "_G" is never written; functions, userdata and threads are dropped, and so
//   is a table met again while it is being written (a cycle), which reads back
//   as nil.
#pragma once

namespace io {
class OutputStream;
}

namespace lua {

class LuaTable;

class LuaTableWriter {
public:
    // Lua's parser gives up at about 200 levels of nested constructors, so a
    // deeper table is refused (LuaException, nothing written) instead of
    // becoming a save that never loads again.
    static constexpr int MAX_NESTING = 100;
    static void write(const LuaTable& table, io::OutputStream* out);
};

} // namespace lua
