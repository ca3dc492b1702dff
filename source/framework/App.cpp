/*
 * Turns the window layer's raw key and button transitions into single keyPressed and keyReleased
 * calls, and keeps the list of active touches for the virtual handlers.
 */
#include "framework/App.h"

namespace framework {

App::App(OSInterface* os) : m_os(os), m_quit(false) {
    for (bool& h : m_held)
        h = false;
    for (bool& b : m_buttons)
        b = false;
}

App::~App() {}

void App::shutdown() {}
void App::keyPressed(int) {}
void App::keyReleased(int) {}
void App::orientationChanged() {}
void App::sizeChanged() {}
void App::pointerMoved(float, float) {}
void App::wheel(int) {}

void App::touchBegan(int id, float x, float y) {
    Touch t;
    t.id = id;
    t.x = x;
    t.y = y;
    m_touches.add(t);
}

void App::touchMoved(int id, float x, float y) {
    for (int i = 0; i < m_touches.size(); ++i) {
        if (m_touches[i].id == id) {
            m_touches[i].x = x;
            m_touches[i].y = y;
        }
    }
}

void App::touchEnded(int id, float, float) {
    // Walking backward keeps a removal from skipping the entry that shifts into the freed slot, so
    // every touch with this id goes.
    for (int i = m_touches.size() - 1; i >= 0; --i) {
        if (m_touches[i].id == id)
            m_touches.remove(i);
    }
}

void App::activationChanged(bool) {
    for (bool& h : m_held)
        h = false;
    m_touches.clear();
}

bool App::audioActivationChanged(bool) { return true; }

void App::keyDown(int code) {
    if (code <= KEY_NONE || code >= KEY_COUNT)
        return;
    // A repeated keyDown while the key is held sends nothing more.
    if (!m_held[code])
        keyPressed(code);
    m_held[code] = true;
}

void App::keyUp(int code) {
    if (code <= KEY_NONE || code >= KEY_COUNT)
        return;
    if (m_held[code])
        keyReleased(code);
    m_held[code] = false;
}

void App::buttonDown(int button) {
    if (button < 0 || button > 2 || m_buttons[button])
        return;
    m_buttons[button] = true;
    // Buttons arrive as KEY_LBUTTON, KEY_MBUTTON and KEY_RBUTTON but are tracked in m_buttons, so
    // isButtonDown, not isKeyHeld, reports them.
    keyPressed(KEY_LBUTTON + button);
}

void App::buttonUp(int button) {
    if (button < 0 || button > 2 || !m_buttons[button])
        return;
    m_buttons[button] = false;
    keyReleased(KEY_LBUTTON + button);
}

void App::releaseButtons() {
    for (int b = 0; b < 3; ++b)
        buttonUp(b);
}

bool App::isKeyHeld(int code) const { return code > KEY_NONE && code < KEY_COUNT && m_held[code]; }

bool App::isButtonDown(int button) const { return button >= 0 && button <= 2 && m_buttons[button]; }

} // namespace framework
