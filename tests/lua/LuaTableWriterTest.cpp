// The table writer: the exact text per kind of entry, and round trips that run
// the written text as a chunk in a fresh environment and compare every value.
#include "support/lua/LuaTestUtil.h"

#include "io/ByteArrayOutputStream.h"
#include "lua/LuaTableWriter.h"

#include <gtest/gtest.h>

#include <string>

using luatest::luaError;
using luatest::run;

namespace {

// Deep comparison in Lua, telling apart -0 and 0 and accepting NaN for NaN.
const char* const SAME = R"(
function same(a, b, path)
  if type(a) ~= type(b) then return path .. ': ' .. type(a) .. ' vs ' .. type(b) end
  if type(a) == 'number' then
    if a ~= a then
      if b == b then return path .. ': NaN vs ' .. b end
      return nil
    end
    if a ~= b or 1 / a ~= 1 / b then
      return path .. ': ' .. string.format('%.17g', a) .. ' vs ' .. string.format('%.17g', b)
    end
    return nil
  end
  if type(a) ~= 'table' then
    if a ~= b then return path .. ': ' .. tostring(a) .. ' vs ' .. tostring(b) end
    return nil
  end
  for k, v in pairs(a) do
    local d = same(v, b[k], path .. '.' .. tostring(k))
    if d then return d end
  end
  for k in pairs(b) do
    if a[k] == nil then return path .. '.' .. tostring(k) .. ' is extra' end
  end
  return nil
end
)";

// Each test saves a table to text, runs that text back into a fresh environment and compares the
// two with the Lua function same.
class LuaTableWriterTest : public ::testing::Test {
protected:
    lua::LuaState state;

    // Writes the table's entries to a memory stream and copies the raw bytes out. The top-level
    // entries come out as assignment statements.
    std::string save(const lua::LuaTable& t) {
        io::ByteArrayOutputStream out;
        t.write(&out);
        return std::string(reinterpret_cast<const char*>(out.data()), out.size());
    }

    // Runs text in a fresh environment and returns that environment.
    lua::LuaTable load(const std::string& text) {
        // Because the text is a series of assignments, running it with a new table as environment
        // makes that table the loaded copy.
        lua::LuaTable env = state.newTable();
        run(state, text, &env, "saved.lua");
        return env;
    }

    // The first difference between globals original and copy, "" when equal.
    std::string difference(const lua::LuaTable& copy) {
        // Defines same again on each call, publishes copy as a global and compares it with the
        // global original, which the caller must have set beforehand. A nil result reads as the
        // empty string.
        run(state, SAME);
        state.globals().setTable("copy", copy);
        run(state, "diff = same(original, copy, 'root')");
        return state.globals().getString("diff").c_str();
    }
};

// Numbers use the shortest text that reads back exactly, up to 17 digits as for 1/3, and
// infinities are written as (1/0) and (-1/0). Control bytes become three-digit escapes, so the
// digit 1 after the NUL cannot be read as part of its escape. Nested tables indent four spaces per
// level with trailing commas, keys that are not names are bracketed, and _G and functions are left
// out.
TEST_F(LuaTableWriterTest, WritesEachKindOfEntryInItsExactForm) {
    struct Case {
        const char* table;
        const char* text;
    } cases[] = {
        {"a = 1234567", "a = 1234567\n"},
        {"a = 0.1", "a = 0.1\n"},
        {"a = -2.5e-7", "a = -2.5e-07\n"},
        {"a = 1/3", "a = 0.3333333333333333\n"},
        {"a = 1/0, b = -1/0", nullptr},
        {"a = 'q\"\\\\\\n\\r\\0' .. '1\\1'", "a = \"q\\\"\\\\\\n\\r\\0001\\001\"\n"},
        {"a = true", "a = true\n"},
        {"a = {}", "a = {}\n"},
        {"a = { b = { c = false } }", "a = {\n    b = {\n        c = false,\n    },\n}\n"},
        {"a = { 'x' }", "a = {\n    [1] = \"x\",\n}\n"},
        {"a = { ['10'] = 1 }", "a = {\n    [\"10\"] = 1,\n}\n"},
        {"a = { [2.5] = 1 }", "a = {\n    [2.5] = 1,\n}\n"},
        {"a = { [true] = 1 }", "a = {\n    [true] = 1,\n}\n"},
        {"a = { ['end'] = 1 }", "a = {\n    [\"end\"] = 1,\n}\n"},
        {"a = { ['two words'] = 1 }", "a = {\n    [\"two words\"] = 1,\n}\n"},
        {"_G = 1", ""},
        {"a = { _G = _G }", "a = {}\n"},
        {"a = print", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        run(state, std::string("t = { ") + c.table + " }");
        std::string text = save(state.globals().getTable("t"));
        // A null text marks the infinity case, whose two entries may come out in either order
        // because the walk follows the table's own order.
        if (c.text)
            EXPECT_EQ(text, c.text);
        else
            EXPECT_TRUE(text == "a = (1/0)\nb = (-1/0)\n" || text == "b = (-1/0)\na = (1/0)\n") << text;
    }
    EXPECT_EQ(state.top(), 0);
}

// The values probe the edges of number text (the smallest subnormal, 2^53, 16777217 which a float
// cannot hold, infinities and NaN) as well as control bytes and nested keys of every kind.
TEST_F(LuaTableWriterTest, EveryValueReadsBackExactly) {
    run(state, R"(
original = {
  count = 1234567, tenth = 0.1, big = 1e300, third = 1/3, neg = -5, exact = 2^53, tiny = 5e-324,
  inf = 1/0, ninf = -1/0, nan = 0/0, score = 16777217, zero = 0,
  quote = 'say "hi"', slash = 'C:\\path\\', lines = 'a\nb\r\nc', nul = 'a\0' .. '1b',
  control = '\1\9\31\127', utf = 'Gr\195\188\195\159e', braces = '{0} }{',
  nested = {
    deeper = { list = { 10, 20, 30 }, [2.5] = 'half', [true] = 'yes', [false] = 0,
               ['10'] = 'ten', ['end'] = 'keyword', ['with space'] = 1, [-1] = 'negative',
               [1e300] = 'far' },
    empty = {},
  },
}
)");
    // -0 comes from native code, so no compiler constant folding is involved.
    state.globals().getTable("original").setNumber("negZero", -0.0);
    std::string text = save(state.globals().getTable("original"));
    // same tells -0 from 0 through 1/a, so the saved text must keep the sign of zero.
    EXPECT_EQ(difference(load(text)), "") << text;
    // Unchanged by a second trip.
    lua::LuaTable copy = load(text);
    // Writing the loaded copy and reading it again must give the same values, so the text stays
    // stable over repeated saves.
    EXPECT_EQ(difference(load(save(copy))), "");
}

// t.me and sub.up point back to tables on the path being written, and sub.self points to itself.
// These are dropped, while shared only repeats sub and is kept.
TEST_F(LuaTableWriterTest, SkipsGlobalsFunctionsAndCycles) {
    run(state, "t = { a = 1, _G = _G, f = print, sub = { b = 2, _G = 3 } }\n"
               "t.me = t\nt.sub.up = t\nt.sub.self = t.sub\nt.shared = t.sub");
    std::string text = save(state.globals().getTable("t"));
    // A key named _G is skipped wherever it sits and whatever its value, even the number 3 inside
    // sub.
    EXPECT_EQ(text.find("_G"), std::string::npos) << text;
    lua::LuaTable copy = load(text);
    EXPECT_EQ(copy.getNumber("a"), 1.0f);
    EXPECT_TRUE(copy.isNil("me"));
    EXPECT_TRUE(copy.isNil("f"));
    EXPECT_TRUE(copy.isNil("_G"));
    // A table reached twice without a cycle is written both times.
    EXPECT_EQ(copy.getTable("shared").getNumber("b"), 2.0f);
    lua::LuaTable sub = copy.getTable("sub");
    EXPECT_EQ(sub.getNumber("b"), 2.0f);
    EXPECT_TRUE(sub.isNil("up"));
    EXPECT_TRUE(sub.isNil("self"));
    EXPECT_TRUE(sub.isNil("_G"));
}

// Top-level entries become statements of the form key = value, so only keys that are names can be
// written. Numbers, numeric strings, keywords and booleans are refused.
TEST_F(LuaTableWriterTest, TopLevelKeysThatAreNotNamesAreRefusedBeforeWriting) {
    struct Case {
        const char* table;
        const char* message;
    } cases[] = {
        {"ok = 1, [1] = 'x'", "Cannot write the entry [1] of a table as a Lua statement: the key is not a name"},
        {"ok = 1, ['10'] = 'x'",
         "Cannot write the entry [\"10\"] of a table as a Lua statement: the key is not a name"},
        {"['end'] = 1", "Cannot write the entry [\"end\"] of a table as a Lua statement: the key is not a name"},
        {"[true] = 1", "Cannot write the entry [true] of a table as a Lua statement: the key is not a name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        run(state, std::string("t = { ") + c.table + " }");
        io::ByteArrayOutputStream out;
        EXPECT_EQ(luaError([&] { state.globals().getTable("t").write(&out); }), c.message);
        // Nothing reaches the stream even though ok = 1 is a valid entry, so the check covers the
        // whole table before any text is written.
        EXPECT_EQ(out.size(), 0);
        EXPECT_EQ(state.top(), 0);
    }
}

// Found by fuzzing: a table nested 200 deep was written, but Lua's parser
// cannot read it back, so the save replaced a good file with one that never
// loads.
TEST_F(LuaTableWriterTest, NestingTooDeepToReadBackIsRefusedBeforeWriting) {
    // chain(n) makes n tables nested in one another, with leaf in the innermost.
    const char* const chain = "function chain(n) local t = { leaf = n } for i = 1, n - 1 do t = { down = t } end "
                              "return t end";
    run(state, chain);
    const int deepest = lua::LuaTableWriter::MAX_NESTING;
    run(state, "original = { top = chain(" + std::to_string(deepest) + ") }");
    std::string text = save(state.globals().getTable("original"));
    // The deepest allowed chain under top still writes and reads back.
    EXPECT_EQ(difference(load(text)), "");

    for (int depth : {deepest + 1, 250}) {
        SCOPED_TRACE(depth);
        // fine is a valid shallow entry, yet the stream must stay empty: depth is also checked
        // before anything is written.
        run(state, "t = { fine = 1, top = chain(" + std::to_string(depth) + ") }");
        io::ByteArrayOutputStream out;
        EXPECT_EQ(luaError([&] { state.globals().getTable("t").write(&out); }),
                  "The Lua table is nested too deeply to be written");
        EXPECT_EQ(out.size(), 0);
        EXPECT_EQ(state.top(), 0);
    }
}

// %g keeps six significant digits, so best reads as 1234570. The loader must still accept bare
// array values and the blank line before a closing brace.
TEST_F(LuaTableWriterTest, FilesInTheOlderFormStillLoad) {
    // As the earlier writer wrote them: numbers with %g, unescaped strings, bare
    // array values and a blank line before each closing brace.
    const char* old = "volume = 0.8\n"
                      "playerName = \"Ann\"\n"
                      "audioEnabled = true\n"
                      "levels = {\n"
                      "    stars = {\n"
                      "        3,1,2\n"
                      "    },\n"
                      "    [\"10\"] = 5,\n"
                      "    best = 1.23457e+06,\n"
                      "\n"
                      "}\n";
    lua::LuaTable t = load(old);
    EXPECT_EQ(t.getDouble("volume"), 0.8);
    EXPECT_STREQ(t.getString("playerName").c_str(), "Ann");
    EXPECT_TRUE(t.getBoolean("audioEnabled"));
    lua::LuaTable levels = t.getTable("levels");
    EXPECT_EQ(levels.getTable("stars").getNumber(2), 1.0f);
    EXPECT_EQ(levels.getNumber("10"), 5.0f);
    EXPECT_EQ(levels.getDouble("best"), 1234570.0);
    // Saving it again gives a file that loads to the same values.
    state.globals().setTable("original", t);
    // The table is published as original so that difference compares the resaved copy against the
    // values read from the older form.
    EXPECT_EQ(difference(load(save(t))), "");
}

} // namespace
