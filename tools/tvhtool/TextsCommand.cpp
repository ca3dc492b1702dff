// tvhtool texts: builds a text group set from a Lua description:
//
//     languages = { "en_EN", "fi_FI" }
//     texts = {
//         PLAY = { en_EN = "Play", fi_FI = "Pelaa" },
//     }
//
// Every key needs a text in every language. Keys are written in name order.
#include "Command.h"
#include "ImageFiles.h"
#include "LuaDescription.h"
#include "ResourceWriter.h"

#include "lang/Throwable.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tvhtool {

// argv[0] is the Lua description and argv[1] the output file. Anything else gives a usage error.
int runTexts(int argc, char** argv) {
    if (argc != 2)
        return usageError(*findCommand("texts"));
    LuaDescription d(argv[0]);
    lua_State* L = d.state();

    std::vector<std::string> languages;
    d.pushTable("languages");
    // Only indices 1 to the table's length are read.
    int n = static_cast<int>(lua_objlen(L, -1));
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, -1, i);
        if (lua_type(L, -1) != LUA_TSTRING)
            d.fail("languages must be a list of strings");
        std::string lang = lua_tostring(L, -1);
        // Empty names and "ALL" are rejected as language names.
        if (lang.empty() || lang == "ALL")
            d.fail("\"" + lang + "\" cannot be a language name");
        if (std::find(languages.begin(), languages.end(), lang) != languages.end())
            d.fail("language " + lang + " is listed twice");
        languages.push_back(lang);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (languages.empty())
        d.fail("no languages listed");
    if (languages.size() > 32767)
        d.fail("too many languages");

    // key -> texts in language order
    std::map<std::string, std::vector<std::string>> texts;
    d.pushTable("texts");
    lua_pushnil(L);
    // Each lua_next step pushes a key and a value above the texts table. The key's type is checked
    // before lua_tostring because converting a non-string key in place would break lua_next.
    while (lua_next(L, -2)) {
        if (lua_type(L, -2) != LUA_TSTRING)
            d.fail("text keys must be strings");
        std::string key = lua_tostring(L, -2);
        if (!lua_istable(L, -1))
            d.fail("texts of " + key + " must be a table of languages");
        std::vector<std::string> values;
        for (const std::string& lang : languages) {
            // The language table is at -1 here, so each text is looked up in it by language name.
            lua_getfield(L, -1, lang.c_str());
            if (lua_type(L, -1) != LUA_TSTRING)
                d.fail("key " + key + " has no text for " + lang);
            size_t len = 0;
            // Taking the length keeps texts that contain zero bytes whole.
            const char* s = lua_tolstring(L, -1, &len);
            values.emplace_back(s, len);
            lua_pop(L, 1);
        }
        // A language the list does not name is most likely a typing error.
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            // A non-string key is shown as "?" rather than converted, for the same lua_next reason
            // as above.
            std::string lang = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : "?";
            if (std::find(languages.begin(), languages.end(), lang) == languages.end())
                d.fail("key " + key + " has a text for unlisted language " + lang);
            lua_pop(L, 1);
        }
        // Lua table keys are unique, so no key is stored twice. std::map keeps the keys in name
        // order for writing.
        texts[key] = std::move(values);
        // Pops only the value, leaving the key for the next lua_next call.
        lua_pop(L, 1);
    }
    if (texts.size() > 32767)
        d.fail("too many keys");

    // TEXT holds version 1, then LDAT (the languages), then LIDS (the keys in name order). After
    // these come one TXGP per language in listed order, without a count. The text for key k in
    // language l is entry k of group l.
    ByteWriter text;
    text.i16(1);
    ByteWriter ldat;
    ldat.i16(static_cast<int>(languages.size()));
    for (const std::string& lang : languages)
        ldat.utf(lang);
    text.chunk("LDAT", ldat);
    ByteWriter lids;
    lids.i16(static_cast<int>(texts.size()));
    for (const auto& entry : texts)
        lids.utf(entry.first);
    text.chunk("LIDS", lids);
    for (size_t l = 0; l < languages.size(); ++l) {
        ByteWriter group;
        for (const auto& entry : texts)
            group.utf(entry.second[l]);
        text.chunk("TXGP", group);
    }
    ByteWriter chunks;
    chunks.chunk("TEXT", text);
    std::vector<uint8_t> file = containerFile(chunks);
    writeFile(argv[1], file.data(), file.size());
    std::printf("%s: %zu keys in %zu languages\n", argv[1], texts.size(), languages.size());
    return 0;
}

} // namespace tvhtool
