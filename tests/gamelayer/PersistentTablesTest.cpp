// Saved tables: exact round trips, encryption, and what a damaged or missing
// file does.
#include "support/DebugCapture.h"

#include "gamelayer/data/PersistentTables.h"

#include "io/AppDataFolder.h"
#include "io/ByteArrayInputStream.h"
#include "lang/BlockCipher.h"
#include "lang/Throwable.h"
#include "lua/LuaState.h"
#include "tvh/DataKeys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Gives each test its own temporary app data folder and Lua state and captures debug output in
// debug; TearDown unsets the folder and deletes it.
class PersistentTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, so the pattern has to be a writable array, not a
        // literal.
        char pattern[] = "/tmp/tvh_persist_XXXXXX";
        folder = mkdtemp(pattern);
        io::AppDataFolder::set(folder.c_str());
    }
    void TearDown() override {
        // Unset before deleting, so nothing after the test resolves paths into the removed folder.
        io::AppDataFolder::set(lang::String());
        std::filesystem::remove_all(folder);
    }

    // Runs the text with a fresh table as its environment, so every global it assigns lands in
    // that table, which is returned as the table to save.
    lua::LuaTable run(const std::string& text) {
        lua::LuaTable env(&state);
        io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
        state.runChunk(&in, "test", &env);
        return env;
    }
    // The chunk's environment starts empty, so the expression reaches tostring through _G, bound
    // to the real globals before the chunk runs; t is the table under test.
    std::string show(const lua::LuaTable& table, const std::string& expression) {
        lua::LuaTable env = run("");
        env.setTable("t", table);
        std::string code = "r = _G.tostring(" + expression + ")";
        io::ByteArrayInputStream in(code.data(), static_cast<int>(code.size()));
        env.setTable("_G", state.globals());
        state.runChunk(&in, "show", &env);
        return env.getString("r").c_str();
    }
    // Whole file as raw bytes; an absent file reads as an empty string.
    std::string fileBytes(const std::string& name) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Binary, and the std::string length counts embedded zero bytes, so every byte is written.
    void writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    }

    std::string folder;
    gamelayer_test::DebugCapture capture;
    // Declared after capture, so it binds to an already constructed member.
    std::string& debug = capture.text;
    lua::LuaState state;
};

TEST_F(PersistentTablesTest, SavedTableComesBackExactlyAndEncrypted) {
    // Values that a text round trip can easily get wrong: 2^53, 0.1, embedded quotes, a backslash,
    // a newline, and a string key '1' beside an array.
    lua::LuaTable scores = run("score = 1234567 big = 2^53 tenth = 0.1 quote = 'a \"quoted\" \\\\ text\\n' "
                               "nested = { list = { 1, 2, 3 }, ['1'] = 'one', deeper = { flag = false } }");
    PersistentTables::saveEncrypted(scores, "highscores.lua", tvh::SAVE_KEY);

    std::string bytes = fileBytes("highscores.lua");
    // Encrypted output comes in whole 16-byte blocks.
    ASSERT_EQ(0u, bytes.size() % 16);
    EXPECT_EQ(std::string::npos, bytes.find("score"));
    lang::BlockCipher cipher;
    lang::Array<uint8_t> plain = cipher.decryptPadded(tvh::SAVE_KEY, bytes.data(), static_cast<int>(bytes.size()));
    // Decrypted with the key, the file is Lua text assigning each value.
    EXPECT_NE(std::string::npos,
              std::string(reinterpret_cast<const char*>(plain.data()), plain.size()).find("score = 1234567"));

    lua::LuaTable back = PersistentTables::load(&state, "highscores.lua", tvh::SAVE_KEY);
    EXPECT_EQ("1234567", show(back, "t.score"));
    EXPECT_EQ("true", show(back, "t.big == 2^53 and t.tenth == 0.1"));
    EXPECT_EQ("a \"quoted\" \\ text\n", show(back, "t.quote"));
    EXPECT_EQ("3 one false",
              show(back, "#t.nested.list .. ' ' .. t.nested['1'] .. ' ' .. _G.tostring(t.nested.deeper.flag)"));
    // A clean save and load prints nothing.
    EXPECT_EQ("", debug);
}

TEST_F(PersistentTablesTest, MissingFileGivesAnEmptyTable) {
    lua::LuaTable table = PersistentTables::load(&state, "settings.lua", tvh::SAVE_KEY);
    ASSERT_TRUE(table.isValid());
    EXPECT_EQ(0, table.size());
    // A missing file reports the same message as an unreadable one.
    size_t at = debug.find("Persistent file loading failed.\n");
    ASSERT_NE(std::string::npos, at);
    // The cause names the file.
    std::string cause = debug.substr(at + 32, debug.find('\n', at + 32) - at - 32);
    EXPECT_NE(std::string::npos, cause.find("settings.lua")) << cause;
    // There is nothing to keep, so no .unreadable copy is made.
    EXPECT_FALSE(std::filesystem::exists(folder + "/settings.lua.unreadable"));
}

TEST_F(PersistentTablesTest, UnreadableFilesGiveEmptyTablesAndAreKept) {
    lang::BlockCipher cipher;
    std::string text = "volume = 0.5\n";
    lang::Array<uint8_t> good = cipher.encryptPadded(tvh::SAVE_KEY, text.data(), static_cast<int>(text.size()));
    uint8_t otherKey[32] = {1, 2, 3};
    lang::Array<uint8_t> wrong = cipher.encryptPadded(otherKey, text.data(), static_cast<int>(text.size()));
    // A block that decrypts to nothing but a full block of padding by its
    // last byte: the cipher accepts it as an empty text, which would read as
    // an empty table with no failure at all. Only the stricter check of the
    // loader sees that the rest of the padding is wrong.
    std::string lucky;
    // Tries seeds until a block decrypts without error to an empty text; each seed drives a fixed
    // linear congruential generator whose top byte fills each position, and a block whose padding
    // decryptPadded rejects throws, which just moves on to the next seed.
    for (uint32_t seed = 1; lucky.empty(); ++seed) {
        uint8_t block[16];
        uint32_t x = seed;
        for (int i = 0; i < 16; ++i) {
            x = x * 1664525u + 1013904223u;
            block[i] = static_cast<uint8_t>(x >> 24);
        }
        try {
            if (cipher.decryptPadded(tvh::SAVE_KEY, block, 16).size() == 0)
                lucky.assign(reinterpret_cast<const char*>(block), 16);
        } catch (const lang::Throwable&) {
        }
    }
    // Each case gives the file bytes and the expected start of the cause; only the padding case is
    // caught by the loader's own check, and its cause names the file.
    struct Case {
        const char* name;
        std::string bytes;
        const char* cause; // the start of the debug line after the message
    } cases[] = {
        {"padding that only looks valid", lucky, "settings.lua: wrong key or damaged file"},
        {"truncated", std::string(reinterpret_cast<const char*>(good.data()), good.size() - 3), "Decryption failed"},
        {"random bytes", std::string("\x13\x87\xfe\x00\x41\x99\x10\x22\x5a\xc3\x01\x02\x7f\x80\x81\x82", 16),
         "Decryption failed"},
        {"wrong key", std::string(reinterpret_cast<const char*>(wrong.data()), wrong.size()), "Decryption failed"},
        {"empty", std::string(), "Decryption failed: length 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        debug.clear();
        writeFile("settings.lua", c.bytes);
        lua::LuaTable table = PersistentTables::load(&state, "settings.lua", tvh::SAVE_KEY);
        EXPECT_EQ(0, table.size());
        // The message as it always was, and why on the next line.
        std::string tail = debug.substr(debug.find("Persistent"));
        const std::string message = "Persistent file loading failed.\n";
        ASSERT_EQ(message, tail.substr(0, message.size()));
        std::string cause = tail.substr(message.size());
        EXPECT_GT(cause.size(), 1u);
        EXPECT_EQ('\n', cause.back());
        // rfind from position 0 returns 0 only when cause starts with the expected text.
        EXPECT_EQ(0u, cause.rfind(c.cause, 0)) << cause;
        // Non-empty unreadable contents are kept beside the file under .unreadable; the empty case
        // is left out of this check.
        if (!c.bytes.empty()) {
            EXPECT_EQ(c.bytes, fileBytes("settings.lua.unreadable"));
        }
    }
}

TEST_F(PersistentTablesTest, ChunkFailingHalfwayKeepsWhatItAssigned) {
    lang::BlockCipher cipher;
    std::string text = "kept = 1\nerror('stop here')\nlost = 2\n";
    lang::Array<uint8_t> enc = cipher.encryptPadded(tvh::SAVE_KEY, text.data(), static_cast<int>(text.size()));
    writeFile("settings.lua", std::string(reinterpret_cast<const char*>(enc.data()), enc.size()));
    // The load runs the decrypted chunk; an error halfway keeps the assignments made before it,
    // and no later line runs.
    lua::LuaTable table = PersistentTables::load(&state, "settings.lua", tvh::SAVE_KEY);
    EXPECT_EQ(1, table.getNumber("kept"));
    EXPECT_TRUE(table.isNil("lost"));
}

TEST_F(PersistentTablesTest, FailedSaveKeepsThePreviousFile) {
    PersistentTables::saveEncrypted(run("volume = 0.25"), "settings.lua", tvh::SAVE_KEY);
    std::string before = fileBytes("settings.lua");
    // A top-level key that is not a name cannot be written as a statement.
    lua::LuaTable bad = run("_G = nil volume = 1");
    // The integer key 1 at the top level is what makes the save throw.
    bad.setNumber(1, 5);
    EXPECT_THROW(PersistentTables::saveEncrypted(bad, "settings.lua", tvh::SAVE_KEY), lang::Throwable);
    // The old bytes stay and still load.
    EXPECT_EQ(before, fileBytes("settings.lua"));
    EXPECT_FLOAT_EQ(0.25f, PersistentTables::load(&state, "settings.lua", tvh::SAVE_KEY).getNumber("volume"));
}

TEST_F(PersistentTablesTest, PlainSaveWritesTextAndAnEmptyFileForNoTable) {
    std::string path = folder + "/plain.lua";
    // savePlain takes a full path, unlike the encrypted calls, which name a file in the app data
    // folder.
    PersistentTables::savePlain(run("level = 3 title = 'x'"), path.c_str());
    std::string text = fileBytes("plain.lua");
    EXPECT_NE(std::string::npos, text.find("level = 3"));
    // Strings are written in double quotes.
    EXPECT_NE(std::string::npos, text.find("title = \"x\""));
    // An invalid table empties the file rather than leaving the old text.
    PersistentTables::savePlain(lua::LuaTable(), path.c_str());
    EXPECT_EQ("", fileBytes("plain.lua"));
}

} // namespace
