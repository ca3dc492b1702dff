// The error box's "Copy text" button, with the real clipboard of a display
// (this program runs under Xvfb); a scripted player answers the box.
#include "framework/sdl/MessageBoxes.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace framework;

namespace {

// What the scripted player saw and will press, one label per showing.
struct Player {
    std::vector<std::string> presses;
    std::vector<std::string> messages;
    std::vector<std::vector<std::string>> labels;
};
Player* player = nullptr;

int answer(const SDL_MessageBoxData* data, int* buttonId) {
    player->messages.push_back(data->message);
    player->labels.emplace_back();
    for (int i = 0; i < data->numbuttons; ++i)
        player->labels.back().push_back(data->buttons[i].text);
    if (player->presses.empty())
        return -1; // as SDL does when it cannot show a box
    std::string press = player->presses.front();
    player->presses.erase(player->presses.begin());
    for (int i = 0; i < data->numbuttons; ++i)
        if (press == data->buttons[i].text)
            *buttonId = data->buttons[i].buttonid;
    return 0;
}

struct ErrorBox : testing::Test {
    Player p;
    std::string headless;

    void SetUp() override {
        // The box is skipped in headless runs, which is how the tests start programs.
        if (const char* h = std::getenv("TARVENHOLT_HEADLESS"))
            headless = h;
        unsetenv("TARVENHOLT_HEADLESS");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        player = &p;
    }
    void TearDown() override {
        player = nullptr;
        SDL_Quit();
        if (!headless.empty())
            setenv("TARVENHOLT_HEADLESS", headless.c_str(), 1);
    }
    static std::string clipboard() {
        char* text = SDL_GetClipboardText();
        std::string copy = text ? text : "";
        SDL_free(text);
        return copy;
    }
};

// A script error as players report it: several lines, a stack, a name with
// an umlaut, and longer than one X selection transfer is likely to carry.
std::string longError() {
    std::string text = "scripts/gamelogic.lua:412: attempt to index a nil value (field 'bär')\nstack traceback:\n";
    for (int i = 0; text.size() < 9000; ++i)
        text += "\tscripts/levels.lua:" + std::to_string(100 + i) + ": in function 'step" + std::to_string(i) + "'\n";
    return text + "\t[C]: in ?";
}

TEST_F(ErrorBox, CopyPutsTheWholeTextOnTheClipboardAndTheBoxStaysUntilClosed) {
    ASSERT_EQ(SDL_SetClipboardText("before"), 0) << SDL_GetError();
    std::string text = longError();
    p.presses = {"Copy text", "OK"};
    showErrorBox(text.c_str(), "Error!", nullptr, answer);
    EXPECT_EQ(clipboard(), text);
    ASSERT_EQ(p.messages.size(), 2u);
    EXPECT_EQ(p.messages[0], text);
    EXPECT_EQ(p.labels[0], (std::vector<std::string>{"Copy text", "OK"}));
}

TEST_F(ErrorBox, ClosingWithoutCopyLeavesTheClipboardAlone) {
    ASSERT_EQ(SDL_SetClipboardText("the player's own text"), 0) << SDL_GetError();
    p.presses = {"OK"};
    showErrorBox("Failed to create main window", "Error", nullptr, answer);
    EXPECT_EQ(clipboard(), "the player's own text");
    EXPECT_EQ(p.messages.size(), 1u);
}

TEST_F(ErrorBox, ABoxThatCannotBeShownEndsTheLoop) {
    ASSERT_EQ(SDL_SetClipboardText("kept"), 0) << SDL_GetError();
    showErrorBox("text", "Error", nullptr, answer); // no presses: the box fails at once
    EXPECT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(clipboard(), "kept");
}

} // namespace
