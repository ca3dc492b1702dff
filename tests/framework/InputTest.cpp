/*
 * Tests the SDL input layer. keyCodeForScancode maps SDL scancodes to key codes, and
 * OSSdl::handleEvent turns SDL events into App callbacks while tracking held keys, held buttons
 * and activation. The Layer fixture builds an OSSdl with no window, attaches a RecordingApp in
 * SetUp, and feeds hand-built events. take() returns the callback log and clears it, so each check
 * sees only the events since the last take. Separate tests cover pointer mapping for screen
 * orientation, the App touch list, and cursors chosen by name.
 */
#include "framework/App.h"
#include "framework/PointerMapping.h"
#include "framework/sdl/KeyMap.h"
#include "framework/sdl/OSSdl.h"
#include "lang/Throwable.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace framework;

namespace {

// Logs each callback as a short string so whole sequences can be compared. activationChanged calls
// the base first so App's own handling, such as clearing touches, still runs.
class RecordingApp : public App {
public:
    RecordingApp() : App(nullptr) {}
    std::vector<std::string> events;
    void update(float, gr::Context*, int) override {}
    void keyPressed(int code) override { events.push_back("press " + std::to_string(code)); }
    void keyReleased(int code) override { events.push_back("release " + std::to_string(code)); }
    void wheel(int n) override { events.push_back("wheel " + std::to_string(n)); }
    void pointerMoved(float x, float y) override {
        events.push_back("move " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    }
    void activationChanged(bool active) override {
        App::activationChanged(active);
        events.push_back(active ? "active" : "inactive");
    }
    bool audioActivationChanged(bool active) override {
        events.push_back(active ? "audio on" : "audio off");
        return true;
    }
};

// SDL_zero clears the whole union first, so fields not set here, such as the timestamp and window
// id, are zero.
SDL_Event key(bool down, SDL_Scancode sc, Uint16 mod = 0, bool repeat = false) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event button(bool down, Uint8 b) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = b;
    return e;
}

// Builds a window event. data1 and data2 carry the event's extra values, such as a size.
SDL_Event window(Uint8 event, int d1 = 0, int d2 = 0) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.data1 = d1;
    e.window.data2 = d2;
    return e;
}

// The window layer without a window: events are fed by hand.
struct Layer : testing::Test {
    lang::Array<lang::String> args;
    // os is built from args, so args must stay declared before it; members initialize in
    // declaration order.
    OSSdl os{args};
    RecordingApp app;
    // The app is attached in SetUp, before any test feeds events.
    void SetUp() override { os.setApp(&app); }
    void feed(const SDL_Event& e) { os.handleEvent(e); }
    std::vector<std::string> take() {
        auto e = app.events;
        app.events.clear();
        return e;
    }
};

} // namespace

// Letters A to Z map to 1 to 26. Main-row and keypad digits share 60 to 69, left and right
// variants of a modifier share one code, and unmapped keys such as CapsLock, F13 and UNKNOWN give
// 0.
TEST(KeyMap, MapsScancodesToKeyCodes) {
    struct Case {
        SDL_Scancode sc;
        int code;
    } cases[] = {
        {SDL_SCANCODE_A, 1},         {SDL_SCANCODE_M, 13},        {SDL_SCANCODE_Z, 26},
        {SDL_SCANCODE_PAGEDOWN, 27}, {SDL_SCANCODE_PAGEUP, 28},   {SDL_SCANCODE_HOME, 29},
        {SDL_SCANCODE_END, 30},      {SDL_SCANCODE_INSERT, 31},   {SDL_SCANCODE_DELETE, 32},
        {SDL_SCANCODE_RETURN, 33},   {SDL_SCANCODE_KP_ENTER, 33}, {SDL_SCANCODE_LSHIFT, 34},
        {SDL_SCANCODE_RSHIFT, 34},   {SDL_SCANCODE_LCTRL, 35},    {SDL_SCANCODE_RCTRL, 35},
        {SDL_SCANCODE_TAB, 36},      {SDL_SCANCODE_SPACE, 37},    {SDL_SCANCODE_BACKSPACE, 38},
        {SDL_SCANCODE_PAUSE, 39},    {SDL_SCANCODE_ESCAPE, 40},   {SDL_SCANCODE_F1, 41},
        {SDL_SCANCODE_F12, 52},      {SDL_SCANCODE_LEFT, 53},     {SDL_SCANCODE_RIGHT, 54},
        {SDL_SCANCODE_UP, 55},       {SDL_SCANCODE_DOWN, 56},     {SDL_SCANCODE_0, 60},
        {SDL_SCANCODE_1, 61},        {SDL_SCANCODE_9, 69},        {SDL_SCANCODE_KP_0, 60},
        {SDL_SCANCODE_KP_1, 61},     {SDL_SCANCODE_KP_9, 69},     {SDL_SCANCODE_KP_MULTIPLY, 70},
        {SDL_SCANCODE_KP_PLUS, 71},  {SDL_SCANCODE_KP_MINUS, 72}, {SDL_SCANCODE_KP_DIVIDE, 73},
        {SDL_SCANCODE_LALT, 88},     {SDL_SCANCODE_RALT, 88},     {SDL_SCANCODE_CAPSLOCK, 0},
        {SDL_SCANCODE_F13, 0},       {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyCodeForScancode(c.sc), c.code) << SDL_GetScancodeName(c.sc);
}

TEST_F(Layer, HeldKeyPressesOnceAndReleasesOnce) {
    feed(key(true, SDL_SCANCODE_A));
    // Auto-repeat downs, which have repeat set, add no further presses.
    feed(key(true, SDL_SCANCODE_A, 0, true));
    feed(key(true, SDL_SCANCODE_A, 0, true));
    EXPECT_TRUE(app.isKeyHeld(KEY_A));
    feed(key(false, SDL_SCANCODE_A));
    // The second release finds the key no longer held and is dropped.
    feed(key(false, SDL_SCANCODE_A));
    EXPECT_FALSE(app.isKeyHeld(KEY_A));
    // Left and right shift share one code and so one held flag.
    feed(key(true, SDL_SCANCODE_LSHIFT));
    feed(key(true, SDL_SCANCODE_RSHIFT));
    // CapsLock maps to 0, so its release produces nothing.
    feed(key(false, SDL_SCANCODE_CAPSLOCK));
    EXPECT_EQ(take(), (std::vector<std::string>{"press 1", "release 1", "press 34"}));
}

TEST_F(Layer, AltIsAKeyButAltCombinationsAreWindowCommands) {
    // Alt itself reports code 88 once, and its repeat is ignored.
    feed(key(true, SDL_SCANCODE_LALT, KMOD_LALT));
    feed(key(true, SDL_SCANCODE_LALT, KMOD_LALT, true));
    // Return under Alt is taken as a window command: neither its press nor its release reaches the
    // app.
    feed(key(true, SDL_SCANCODE_RETURN, KMOD_LALT));
    feed(key(false, SDL_SCANCODE_RETURN, KMOD_LALT));
    feed(key(false, SDL_SCANCODE_LALT));
    EXPECT_EQ(take(), (std::vector<std::string>{"press 88", "release 88"}));
    EXPECT_FALSE(os.isFullscreen()); // no window to switch here
}

TEST_F(Layer, KeyReleasedUnderAltIsNotLost) {
    // D is KEY_A + 3, code 4.
    feed(key(true, SDL_SCANCODE_D));
    feed(key(true, SDL_SCANCODE_LALT, KMOD_LALT));
    // D was pressed before Alt, so its release under Alt is still delivered and its held flag is
    // cleared.
    feed(key(false, SDL_SCANCODE_D, KMOD_LALT));
    EXPECT_FALSE(app.isKeyHeld(KEY_A + 3));
    EXPECT_EQ(take(), (std::vector<std::string>{"press 4", "press 88", "release 4"}));
}

TEST_F(Layer, AltF4EndsTheLoop) {
    // Minimal pump and clock, so a real MainLoop exists to receive the quit request.
    struct NoPump : MessagePump {
        bool isActive() const override { return true; }
        bool dispatchPending() override { return false; }
        void waitAndDispatch() override {}
    } pump;
    struct NoClock : Clock {
        int64_t nowMicros() override { return 0; }
        void sleepOneMilli() override {}
    } clock;
    MainLoop loop(pump, clock, LoopOptions());
    // The layer needs the loop to post a quit for Alt+F4.
    os.setLoop(&loop);
    // Alt+F4 posts quit with exit code 0 and delivers no key event to the app.
    feed(key(true, SDL_SCANCODE_F4, KMOD_LALT));
    EXPECT_TRUE(loop.quitPosted());
    EXPECT_EQ(loop.exitCode(), 0);
    EXPECT_TRUE(take().empty());
}

// Left, middle and right buttons arrive as codes 57, 58 and 59. A second left down is ignored, X1
// produces nothing, and a middle up with no matching down is dropped.
TEST_F(Layer, MouseButtonsUseTheirOwnFlags) {
    feed(button(true, SDL_BUTTON_LEFT));
    feed(button(true, SDL_BUTTON_LEFT));
    feed(button(true, SDL_BUTTON_RIGHT));
    feed(button(true, SDL_BUTTON_X1));
    feed(button(false, SDL_BUTTON_RIGHT));
    feed(button(false, SDL_BUTTON_MIDDLE));
    // Button state is kept apart from key state: left is down by isButtonDown, yet KEY_LBUTTON is
    // not held.
    EXPECT_TRUE(app.isButtonDown(BUTTON_LEFT));
    EXPECT_FALSE(app.isKeyHeld(KEY_LBUTTON));
    EXPECT_EQ(take(), (std::vector<std::string>{"press 57", "press 59", "release 59"}));
}

// Leaving the window releases every pressed button, left then middle. The later left up finds
// nothing held, and the second leave emits nothing.
TEST_F(Layer, LeavingTheWindowReleasesPressedButtons) {
    feed(button(true, SDL_BUTTON_LEFT));
    feed(button(true, SDL_BUTTON_MIDDLE));
    feed(window(SDL_WINDOWEVENT_LEAVE));
    feed(button(false, SDL_BUTTON_LEFT));
    feed(window(SDL_WINDOWEVENT_LEAVE));
    EXPECT_EQ(take(), (std::vector<std::string>{"press 57", "press 58", "release 57", "release 58"}));
}

// The vertical notch count passes through as is. A flipped direction negates it, so 3 becomes -3,
// and y = 0 sends no wheel call.
TEST_F(Layer, WheelInWholeNotches) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2;
    feed(e);
    e.wheel.y = -1;
    feed(e);
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    e.wheel.y = 3;
    feed(e);
    e.wheel.y = 0; // sideways scrolling only
    feed(e);
    EXPECT_EQ(take(), (std::vector<std::string>{"wheel 2", "wheel -1", "wheel -3"}));
}

// The second FOCUS_GAINED repeats nothing. Losing focus calls activationChanged and then
// audioActivationChanged, and it clears the held Space.
TEST_F(Layer, ActivationChangesClearHeldKeys) {
    feed(key(true, SDL_SCANCODE_SPACE));
    feed(window(SDL_WINDOWEVENT_FOCUS_GAINED));
    feed(window(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(os.isActive());
    feed(window(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(os.isActive());
    EXPECT_FALSE(app.isKeyHeld(KEY_SPACE));
    // The key came up while another window had the focus: no release arrives.
    feed(key(false, SDL_SCANCODE_SPACE));
    EXPECT_EQ(take(), (std::vector<std::string>{"press 37", "active", "audio on", "inactive", "audio off"}));
}

// In error state the layer still tracks activation itself but sends no callbacks to the app.
TEST_F(Layer, ErrorStateKeepsActivationFromTheApplication) {
    os.setErrorState();
    feed(window(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(os.isActive());
    EXPECT_TRUE(take().empty());
}

// With width 200, height 100 and the point (10, 20): orientation 1 gives (y, 100 - x) = (20, 90),
// 2 gives (200 - x, 100 - y) = (190, 80), and 3 gives (200 - y, x) = (180, 10).
TEST(PointerMapping, FollowsOrientation) {
    struct Case {
        int o;
        float x, y;
    } cases[] = {{0, 10, 20}, {1, 20, 90}, {2, 190, 80}, {3, 180, 10}};
    for (const Case& c : cases) {
        float x = 10, y = 20;
        mapPointerToOrientation(x, y, c.o, 200, 100);
        EXPECT_EQ(x, c.x) << c.o;
        EXPECT_EQ(y, c.y) << c.o;
    }
    // GL1 and GL2 apply the orientation; DX does not.
    EXPECT_TRUE(rendererUsesOrientation(gr::RENDERER_GL1));
    EXPECT_TRUE(rendererUsesOrientation(gr::RENDERER_GL2));
    EXPECT_FALSE(rendererUsesOrientation(gr::RENDERER_DX));
}

// Touches are kept by id: a move updates x, an end removes the entry, and losing activation clears
// the list.
TEST(App, TouchList) {
    RecordingApp app;
    app.touchBegan(1, 0, 0);
    app.touchBegan(2, 5, 5);
    app.touchMoved(2, 7, 8);
    app.touchEnded(1, 0, 0);
    ASSERT_EQ(app.touches().size(), 1);
    EXPECT_EQ(app.touches()[0].id, 2);
    EXPECT_EQ(app.touches()[0].x, 7);
    app.activationChanged(false);
    EXPECT_EQ(app.touches().size(), 0);
}

// Setting EMPTY or DEFAULT returns the name of the cursor that was active before.
TEST_F(Layer, CursorsByName) {
    os.initCursors(true);
    EXPECT_EQ(os.setCursor("EMPTY"), "DEFAULT");
    EXPECT_EQ(os.setCursor("DEFAULT"), "EMPTY");
    // A relative PNG that does not exist and a missing BMP must both fail with the fixed head and
    // a non-empty code after it.
    for (const char* name : {"arrow.png", "/nonexistent/arrow.bmp"}) {
        try {
            os.setCursor(name);
            ADD_FAILURE() << "no exception for " << name;
        } catch (const lang::Exception& e) {
            std::string text = e.getMessage().c_str();
            std::string head = std::string("Setting cursor \"") + name + "\" failed! Code: ";
            EXPECT_EQ(text.compare(0, head.size(), head), 0) << text;
            EXPECT_GT(text.size(), head.size()) << "no error code";
        }
    }
    // A failed load leaves the cursor as it was.
    EXPECT_EQ(os.setCursor("EMPTY"), "DEFAULT");
}
