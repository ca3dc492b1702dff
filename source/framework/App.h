// The application interface that the window layer and the main loop drive.
#pragma once

#include "lang/Array.h"

namespace gr {
class Context;
}

namespace framework {

class OSInterface;

// Key codes delivered to keyPressed and keyReleased; the code indexes the held array.
enum KeyCode {
    KEY_NONE = 0,
    KEY_A = 1, // KEY_A + n for the n-th letter
    KEY_PAGEDOWN = 27,
    KEY_PAGEUP = 28,
    KEY_HOME = 29,
    KEY_END = 30,
    KEY_INSERT = 31,
    KEY_DELETE = 32,
    KEY_RETURN = 33,
    KEY_SHIFT = 34,
    KEY_CONTROL = 35,
    KEY_TAB = 36,
    KEY_SPACE = 37,
    KEY_BACKSPACE = 38,
    KEY_PAUSE = 39,
    KEY_ESCAPE = 40,
    KEY_F1 = 41, // KEY_F1 + n - 1 for Fn, up to F12
    KEY_LEFT = 53,
    KEY_RIGHT = 54,
    KEY_UP = 55,
    KEY_DOWN = 56,
    KEY_LBUTTON = 57,
    KEY_MBUTTON = 58,
    KEY_RBUTTON = 59,
    KEY_0 = 60, // KEY_0 + n for digit n
    KEY_MULTIPLY = 70,
    KEY_ADD = 71,
    KEY_SUBTRACT = 72,
    KEY_DIVIDE = 73,
    KEY_ALT = 88,
    KEY_COUNT = 89
};

// Mouse buttons in the order of their key codes.
enum MouseButton { BUTTON_LEFT = 0, BUTTON_MIDDLE = 1, BUTTON_RIGHT = 2 };

struct Touch {
    int id = 0;
    float x = 0;
    float y = 0;
};

// Frame flag values passed to update.
enum UpdateFlags {
    UPDATE_RESIZE = 1, // a redraw while the window is being resized, dt 0
    UPDATE_FRAME = 3   // a regular frame of the main loop
};

// The base keeps the input state shared by every application: which keys and
// buttons are down, the touches, and whether the application wants to quit.
// The window layer reports raw transitions through keyDown/keyUp/buttonDown/
// buttonUp; the base turns them into exactly one keyPressed per press and one
// keyReleased per release, however often the system repeats the key.
class App {
public:
    explicit App(OSInterface* os);
    virtual ~App();

    // One frame with the clamped dt in seconds.
    virtual void update(float dt, gr::Context* context, int flags) = 0;
    virtual void keyPressed(int code);
    virtual void keyReleased(int code);
    virtual void orientationChanged();
    virtual void sizeChanged();
    virtual void pointerMoved(float x, float y);
    // n whole notches, negative toward the user.
    virtual void wheel(int notches);
    virtual void touchBegan(int id, float x, float y);
    virtual void touchMoved(int id, float x, float y);
    virtual void touchEnded(int id, float x, float y);
    // Clears the held keys and the touches: keys released while the window
    // was inactive never reach us.
    virtual void activationChanged(bool active);
    // Returns whether audio could be switched to the new state.
    virtual bool audioActivationChanged(bool active);
    // Once, when the main loop has ended normally and before anything is
    // released. A failure thrown here ends the run with the error box.
    virtual void shutdown();

    void keyDown(int code);
    void keyUp(int code);
    void buttonDown(int button);
    void buttonUp(int button);
    // The pointer left the window: every pressed button is released.
    void releaseButtons();

    bool isKeyHeld(int code) const;
    bool isButtonDown(int button) const;
    const lang::Array<Touch>& touches() const { return m_touches; }

    void requestQuit() { m_quit = true; }
    bool quitRequested() const { return m_quit; }
    OSInterface* os() const { return m_os; }

private:
    OSInterface* m_os;
    bool m_held[KEY_COUNT];
    bool m_buttons[3];
    bool m_quit;
    lang::Array<Touch> m_touches;
};

} // namespace framework
