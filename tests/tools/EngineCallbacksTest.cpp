// The engine's list of callbacks against docs/api/callbacks.txt, from which
// the reference is generated: the same functions, the same moments (which
// the error texts quote) and the same answer to whether every game needs one.
#include "gamelayer/app/EngineCallbacks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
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

} // namespace
