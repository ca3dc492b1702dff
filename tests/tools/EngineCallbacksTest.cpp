// The engine's list of callbacks against docs/api/callbacks.txt, from which
// the reference is generated: the same functions, the same moments (which
// the error texts quote) and the same answer to whether every game needs one;
// and against the game layer's sources: every script function the engine
// calls is on the list, and every one on the list is called somewhere.
#include "gamelayer/app/EngineCallbacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Described {
    std::string when;
    std::string needed;
};

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::vector<std::pair<std::string, Described>> readCallbacks() {
    std::ifstream in(CALLBACKS_LIST);
    EXPECT_TRUE(in.good()) << CALLBACKS_LIST;
    std::vector<std::pair<std::string, Described>> list;
    std::string line, section;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[') {
            section = line;
            continue;
        }
        if (section != "[callbacks]")
            continue;
        std::vector<std::string> fields;
        std::stringstream parts(line);
        for (std::string field; std::getline(parts, field, '|');)
            fields.push_back(trim(field));
        EXPECT_EQ(fields.size(), 5u) << line;
        if (fields.size() == 5)
            list.push_back({fields[0], {fields[2], fields[3]}});
    }
    return list;
}

TEST(EngineCallbacksTest, TheDescribedCallbacksAreTheEnginesOwn) {
    auto described = readCallbacks();
    ASSERT_EQ(described.size(), static_cast<size_t>(ENGINE_CALLBACK_COUNT));
    for (int i = 0; i < ENGINE_CALLBACK_COUNT; ++i) {
        const EngineCallback& callback = ENGINE_CALLBACKS[i];
        SCOPED_TRACE(callback.name);
        EXPECT_EQ(described[i].first, callback.name) << "the list is in the engine's order";
        EXPECT_EQ(described[i].second.when, callback.when);
        if (callback.everyGame)
            EXPECT_EQ(described[i].second.needed, "always");
        else
            EXPECT_EQ(described[i].second.needed.rfind("if ", 0), 0u) << described[i].second.needed;
    }
}

// ---- call sites ----

// The file with its comments blanked out (line breaks kept), so that prose
// about calls is not taken for one.
std::string readCode(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string code = text.str();
    char quote = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        if (quote) {
            if (code[i] == '\\')
                ++i;
            else if (code[i] == quote)
                quote = 0;
        } else if (code[i] == '"' || code[i] == '\'') {
            quote = code[i];
        } else if (code.compare(i, 2, "//") == 0) {
            for (; i < code.size() && code[i] != '\n'; ++i)
                code[i] = ' ';
        } else if (code.compare(i, 2, "/*") == 0) {
            size_t end = code.find("*/", i + 2);
            end = end == std::string::npos ? code.size() : end + 2;
            for (; i < end; ++i)
                if (code[i] != '\n')
                    code[i] = ' ';
            --i;
        }
    }
    return code;
}

std::vector<std::string> literals(const std::string& text) {
    std::vector<std::string> found;
    static const std::regex LITERAL("\"([^\"\\\\]*)\"");
    for (std::sregex_iterator it(text.begin(), text.end(), LITERAL), end; it != end; ++it)
        found.push_back((*it)[1]);
    return found;
}

// The text of the entry named `key` of the file's table of interned keys: an
// enum whose last member sizes a table of texts, `NAME[K_COUNT] = {...}`.
std::string internedText(const std::string& source, const std::string& key) {
    static const std::regex ENUM("enum\\s*\\w*\\s*\\{([^}]*)\\}");
    for (std::sregex_iterator it(source.begin(), source.end(), ENUM), end; it != end; ++it) {
        std::vector<std::string> members;
        std::stringstream body((*it)[1].str());
        for (std::string m; std::getline(body, m, ',');) {
            static const std::regex NAME("\\s*(\\w+)\\s*");
            std::smatch name;
            if (std::regex_match(m, name, NAME))
                members.push_back(name[1]);
        }
        auto at = std::find(members.begin(), members.end(), key);
        if (at == members.end())
            continue;
        const std::regex table("\\[" + members.back() + "\\]\\s*=\\s*\\{([^}]*)\\}");
        std::smatch texts;
        if (!std::regex_search(source, texts, table))
            return "";
        std::vector<std::string> entries = literals(texts[1]);
        size_t index = size_t(at - members.begin());
        return index < entries.size() ? entries[index] : "";
    }
    return "";
}

// The function named by the first argument of every call(...) in the file,
// with the file and line of the call; the calls whose function cannot be read
// from the text go to unreadable.
void callSites(const std::filesystem::path& file, std::map<std::string, std::string>* called,
               std::vector<std::string>* unreadable) {
    const std::string source = readCode(file);
    static const std::regex CALL("(^|[^\\w])call\\(");
    for (std::sregex_iterator it(source.begin(), source.end(), CALL), end; it != end; ++it) {
        size_t open = size_t(it->position() + it->length());
        size_t close = open;
        for (int depth = 0; close < source.size(); ++close) {
            char c = source[close];
            if (c == '(' || c == '[')
                ++depth;
            else if ((c == ')' || c == ']') && depth > 0)
                --depth;
            else if ((c == ',' || c == ')') && depth == 0)
                break;
        }
        const std::string argument = source.substr(open, close - open);
        const std::string where = file.filename().string() + ":" +
                                  std::to_string(1 + std::count(source.begin(), source.begin() + open, '\n'));
        std::vector<std::string> names = literals(argument);
        static const std::regex KEY("\\s*\\w+\\[(\\w+)\\]\\s*");
        std::smatch key;
        if (names.empty() && std::regex_match(argument, key, KEY)) {
            std::string text = internedText(source, key[1]);
            if (!text.empty())
                names.push_back(text);
        }
        if (names.empty())
            unreadable->push_back(where + ": call(" + argument + ")");
        for (const std::string& name : names)
            called->emplace(name, where);
    }
}

} // namespace

TEST(EngineCallbacksTest, TheListedCallbacksAreTheOnesTheEngineCalls) {
    std::map<std::string, std::string> called;
    std::vector<std::string> unreadable;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(GAMELAYER_SOURCE)) {
        if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h")
            callSites(entry.path(), &called, &unreadable);
    }
    EXPECT_TRUE(unreadable.empty()) << "name the function with a text or an interned key: " << unreadable.front();
    ASSERT_FALSE(called.empty()) << GAMELAYER_SOURCE;
    std::set<std::string> listed;
    for (int i = 0; i < ENGINE_CALLBACK_COUNT; ++i) {
        listed.insert(ENGINE_CALLBACKS[i].name);
        EXPECT_EQ(1u, called.count(ENGINE_CALLBACKS[i].name))
            << ENGINE_CALLBACKS[i].name << " is listed but the engine never calls it";
    }
    for (const auto& [name, where] : called)
        EXPECT_EQ(1u, listed.count(name)) << where << " calls " << name << ", which the list of callbacks lacks";
}
