// tvhtool level: makes a level written by saveLevel loadable. The game accepts
// a level file only when it names itself in `filename` and is encrypted with
// the script key; this adds the name of OUT and encrypts.
#include "Command.h"
#include "DataCrypt.h"

#include "lang/BlockCipher.h"
#include "lang/Throwable.h"
#include "tvh/DataKeys.h"

#include <lua.hpp>

#include <cstdio>
#include <string>

namespace tvhtool {

namespace {

// A Lua string literal that reads back as text, whatever bytes it holds.
std::string luaQuoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 32 || c == 127) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03d", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Throws with Lua's message when text is not a chunk Lua can compile.
void checkCompiles(const std::vector<uint8_t>& text, const std::string& name) {
    lua_State* L = luaL_newstate();
    if (!L)
        throw lang::Exception(lang::Format("Cannot create a Lua interpreter"));
    int status = luaL_loadbuffer(L, reinterpret_cast<const char*>(text.data()), text.size(), name.c_str());
    std::string message = status == 0 ? "" : lua_tostring(L, -1);
    lua_close(L);
    if (status != 0)
        throw lang::Exception(lang::Format("{0} is not a Lua level file: {1}", name.c_str(), message.c_str()));
}

} // namespace

int runLevel(int argc, char** argv) {
    if (argc != 2)
        return usageError(*findCommand("level"));
    std::filesystem::path in = argv[0], out = argv[1];
    std::vector<uint8_t> text = readFileBytes(in);
    if (!isPlainText(text.data(), text.size()))
        throw lang::Exception(lang::Format("{0} is not plain text (already encrypted?)", in.string().c_str()));
    checkCompiles(text, in.string());
    std::string fileName = out.filename().string();
    if (fileName.empty())
        throw lang::Exception(lang::Format("{0} names no file", out.string().c_str()));
    // The last assignment wins, so a name the input already carries is replaced.
    std::string line = "\nfilename = " + luaQuoted(fileName) + "\n";
    text.insert(text.end(), line.begin(), line.end());
    lang::BlockCipher cipher;
    lang::Array<uint8_t> enc = cipher.encryptPadded(tvh::SCRIPT_KEY, text.data(), static_cast<int>(text.size()));
    writeFileBytes(out, std::vector<uint8_t>(enc.data(), enc.data() + enc.size()));
    return 0;
}

} // namespace tvhtool
