// The SDL window layer: owns the main window, turns its events into App calls
// and implements the operating-system interface on it.
#pragma once

#include "framework/FrameTick.h"
#include "framework/MainLoop.h"
#include "framework/OSInterface.h"
#include "lang/Array.h"
#include "lang/Hashtable.h"
#include "lang/String.h"

#include <cstdint>

struct SDL_Window;
struct SDL_Cursor;
struct SDL_Surface;
union SDL_Event;

namespace gr {
class Context;
}

namespace framework {

class App;

class OSSdl : public OSInterface, public MessagePump, public PointerGrab {
public:
    // Reads an image file into a surface for a cursor; returns null and sets
    // the SDL error when it cannot.
    using CursorImageLoader = SDL_Surface* (*)(const char* path);

    explicit OSSdl(const lang::Array<lang::String>& arguments);
    ~OSSdl() override;
    OSSdl(const OSSdl&) = delete;
    OSSdl& operator=(const OSSdl&) = delete;

    const lang::Array<lang::String>& arguments() const { return m_arguments; }

    // Creates the main window with the title "Loading..."; false when SDL cannot.
    bool createWindow(const lang::String& className, int iconResource, int width, int height, bool fullscreen);
    SDL_Window* window() const { return m_window; }
    // Destroys the window; idempotent.
    void destroyWindow();

    void setApp(App* app) { m_app = app; }
    void setContext(gr::Context* context) { m_context = context; }
    void setLoop(MainLoop* loop) { m_loop = loop; }
    // The configured name that titles show.
    void setName(const lang::String& name) { m_name = name; }
    // Sets the title "name (width x height)" for the current client size.
    void updateTitle();
    lang::String title() const;

    // Once an error is being shown, size and activation changes no longer reach
    // the application.
    void setErrorState() { m_error = true; }
    bool errorState() const { return m_error; }
    // Makes a fullscreen window tiny and frees the pointer so that an error box
    // over it can be seen and clicked.
    void shrinkForErrorBox();

    // The size of the monitor that holds the window.
    void monitorSize(int* width, int* height) const;
    // The pointer position in window coordinates.
    void pointerPosition(float* x, float* y) const;
    // Takes the activation state from the window system and tells the application.
    void syncActivation();
    // Brings the window to the front; safe to call from any thread.
    void requestRaise();

    // Fills the cursor table and shows "DEFAULT" when showCursor is set.
    void initCursors(bool showCursor);
    static void setCursorImageLoader(CursorImageLoader loader);

    // The window procedure: one event from the queue (tests feed their own).
    void handleEvent(const SDL_Event& event);

    // MessagePump
    bool isActive() const override { return m_active; }
    bool dispatchPending() override;
    void waitAndDispatch() override;

    // OSInterface
    lang::String basePath() const override { return m_basePath; }
    void setResolution(int width, int height) override;
    void setOrientation(int orientation) override;
    void setIdleAllowed(bool allowed) override;
    void activate() override;
    void deactivate() override;
    void setFullscreen(bool on) override;
    bool isFullscreen() const override { return m_fullscreen; }
    bool captureMouse(bool on) override;
    bool isMouseCaptured() const override { return m_captured; }
    lang::String setCursor(const lang::String& name) override;

    // PointerGrab
    void holdPointer() override;
    void releasePointer() override;

private:
    void windowEvent(const SDL_Event& event);
    void keyEvent(const SDL_Event& event, bool down);
    void activationChanged(bool active);
    void updateConfinement();
    void updateCursorVisibility();
    void quit();

    lang::Array<lang::String> m_arguments;
    lang::String m_basePath;
    lang::String m_name;
    SDL_Window* m_window = nullptr;
    App* m_app = nullptr;
    gr::Context* m_context = nullptr;
    MainLoop* m_loop = nullptr;
    bool m_active = false;
    bool m_fullscreen = false;
    bool m_error = false;
    bool m_captured = false;
    bool m_holding = false;
    // Window geometry to return to when leaving fullscreen.
    int m_savedX = 0, m_savedY = 0, m_savedW = 0, m_savedH = 0;
    lang::Hashtable<lang::String, SDL_Cursor*> m_cursors;
    lang::String m_cursorName;
    uint32_t m_raiseEvent = 0;
};

} // namespace framework
