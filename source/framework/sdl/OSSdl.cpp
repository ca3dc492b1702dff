/*
 * Implements the SDL window layer. createWindow makes the OpenGL window, and handleEvent, fed by
 * dispatchPending or waitAndDispatch, routes each queued event to the App, gr::Context and
 * MainLoop installed by setApp, setContext and setLoop, checking each for null before use.
 * updateConfinement decides the pointer grab from m_active, m_fullscreen, m_holding and m_error,
 * while updateCursorVisibility decides visibility from m_captured and the current cursor's table
 * entry. After setErrorState, move, size and activation events no longer reach the application.
 * Cursors are loaded on first use through a replaceable loader and freed with the object.
 */
#include "framework/sdl/OSSdl.h"

#include "framework/App.h"
#include "framework/PointerMapping.h"
#include "framework/sdl/KeyMap.h"
#include "gr/Context.h"
#include "gr/CreateContext.h"
#include "img/ImageReader.h"
#include "io/FileFormat.h"
#include "io/FileInputStream.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"

#include <SDL.h>

namespace framework {

namespace {

// Decodes any image file the engine reads (by its extension) into a surface;
// on failure the reader's message becomes SDL's error text, which the caller
// reports as the error code.
SDL_Surface* loadCursorImage(const char* path) {
    // Any lang::Throwable from opening, reading the header or decoding becomes a null return with
    // SDL's error text set; other exception types still propagate.
    try {
        io::FileInputStream in(path);
        img::ImageReader reader(&in, io::fileFormat(path));
        // The surface is 32-bit ARGB8888 at the image's own size; if SDL cannot create it, the
        // error text is SDL's own.
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, reader.width(), reader.height(), 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surface)
            return nullptr;
        // The inner catch frees the surface before rethrowing, so a decode failure does not leak
        // it; the outer catch then reports the failure.
        try {
            // A8R8G8B8 as a 32-bit value is SDL's ARGB8888.
            reader.readSurface(surface->pixels, surface->pitch, surface->w, surface->h,
                               gr::SurfaceFormat(gr::SurfaceFormat::SURFACE_A8R8G8B8));
        } catch (...) {
            SDL_FreeSurface(surface);
            throw;
        }
        return surface;
    } catch (const lang::Throwable& e) {
        SDL_SetError("%s", e.getMessage().c_str());
        return nullptr;
    }
}

// The loader in use. setCursorImageLoader replaces it, and passing null restores loadCursorImage.
OSSdl::CursorImageLoader s_cursorLoader = loadCursorImage;

} // namespace

OSSdl::OSSdl(const lang::Array<lang::String>& arguments) : m_arguments(arguments), m_cursors(nullptr) {
    // Reserves one user event type, which requestRaise pushes and handleEvent checks before
    // anything else.
    m_raiseEvent = SDL_RegisterEvents(1);
}

OSSdl::~OSSdl() {
    // Entries may be null (the "EMPTY" cursor), so only real cursors are freed, and this happens
    // before the window is destroyed.
    m_cursors.forEach([](const lang::String&, SDL_Cursor* c) {
        if (c)
            SDL_FreeCursor(c);
    });
    destroyWindow();
}

bool OSSdl::createWindow(const lang::String& className, int iconResource, int width, int height, bool fullscreen) {
    (void)iconResource; // executables carry no icon resources here
    (void)className;    // SDL names the window class after the executable
    gr::setWindowAttributes();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
    m_window = SDL_CreateWindow("Loading...", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!m_window)
        return false;
    SDL_GetWindowPosition(m_window, &m_savedX, &m_savedY);
    SDL_GetWindowSize(m_window, &m_savedW, &m_savedH);
    if (fullscreen)
        setFullscreen(true);
    return true;
}

void OSSdl::destroyWindow() {
    if (m_window) {
        // Any grab is released first; m_window is then nulled, so a second call, as from the
        // destructor, does nothing.
        SDL_SetWindowGrab(m_window, SDL_FALSE);
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
}

lang::String OSSdl::title() const { return m_window ? lang::String(SDL_GetWindowTitle(m_window)) : lang::String(); }

void OSSdl::updateTitle() {
    if (!m_window)
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    char text[512];
    // The text is truncated to the 512-byte buffer; the name "Game" at 800x600 gives "Game
    // (800x600)".
    SDL_snprintf(text, sizeof text, "%s (%dx%d)", m_name.c_str(), w, h);
    SDL_SetWindowTitle(m_window, text);
}

// This leaves fullscreen without going through setFullscreen, so m_fullscreen stays set and the
// saved geometry is not restored.
void OSSdl::shrinkForErrorBox() {
    if (!m_window)
        return;
    if (m_fullscreen)
        SDL_SetWindowFullscreen(m_window, 0);
    SDL_SetWindowGrab(m_window, SDL_FALSE);
    SDL_SetWindowSize(m_window, 4, 4);
    SDL_SetWindowPosition(m_window, 0, 0);
    SDL_ShowCursor(SDL_ENABLE);
}

// Both outputs stay zero when SDL cannot report the bounds. Without a window, or when SDL reports
// a negative display index, display 0 is used.
void OSSdl::monitorSize(int* width, int* height) const {
    *width = *height = 0;
    int index = m_window ? SDL_GetWindowDisplayIndex(m_window) : 0;
    SDL_Rect r;
    if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &r) == 0) {
        *width = r.w;
        *height = r.h;
    }
}

// Uses the global mouse state minus the window's corner, so it works before any motion event
// arrives; the pointer at 500,300 with the window at 100,50 gives 400,250.
void OSSdl::pointerPosition(float* x, float* y) const {
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    if (m_window)
        SDL_GetWindowPosition(m_window, &wx, &wy);
    *x = static_cast<float>(gx - wx);
    *y = static_cast<float>(gy - wy);
}

// Pumping lets SDL refresh the window flags before the focus bit is read. Unlike
// activationChanged, this notifies the application even when nothing changed and even in the error
// state.
void OSSdl::syncActivation() {
    SDL_PumpEvents();
    m_active = m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    updateConfinement();
    if (m_app) {
        m_app->activationChanged(m_active);
        m_app->audioActivationChanged(m_active);
    }
}

// Only pushes a user event, which SDL allows from any thread; the raise itself happens in
// handleEvent on the thread that drains the queue.
void OSSdl::requestRaise() {
    SDL_Event e;
    SDL_zero(e);
    e.type = m_raiseEvent;
    SDL_PushEvent(&e);
}

void OSSdl::setCursorImageLoader(CursorImageLoader loader) { s_cursorLoader = loader ? loader : loadCursorImage; }

void OSSdl::initCursors(bool showCursor) {
    // "EMPTY" maps to null, which updateCursorVisibility treats as hidden, so the pointer stays
    // hidden unless showCursor selects "DEFAULT".
    m_cursors["EMPTY"] = nullptr;
    m_cursors["DEFAULT"] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    m_cursorName = "EMPTY";
    if (showCursor)
        setCursor("DEFAULT");
    else
        updateCursorVisibility();
}

// A name not yet in the table is treated as an image path, loaded once and cached under that name,
// with its hotspot at the top-left. A failed load throws with SDL's error text and leaves the
// current cursor unchanged. Returns the previous name so callers can restore it.
lang::String OSSdl::setCursor(const lang::String& name) {
    if (!m_cursors.containsKey(name)) {
        SDL_Surface* image = s_cursorLoader(name.c_str());
        SDL_Cursor* cursor = image ? SDL_CreateColorCursor(image, 0, 0) : nullptr;
        if (image)
            SDL_FreeSurface(image);
        if (!cursor)
            throw lang::Exception(lang::Format("Setting cursor \"{0}\" failed! Code: {1}", name, SDL_GetError()));
        m_cursors[name] = cursor;
    }
    lang::String previous = m_cursorName;
    m_cursorName = name;
    // A null entry keeps SDL's current cursor, which is then only hidden.
    if (SDL_Cursor* c = m_cursors.get(name))
        SDL_SetCursor(c);
    updateCursorVisibility();
    return previous;
}

void OSSdl::updateCursorVisibility() {
    // Captured mode hides the pointer whatever cursor is selected.
    bool visible = !m_captured && m_cursors.get(m_cursorName) != nullptr;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// Handles at most one event per call; the result tells the pump whether the queue held any.
bool OSSdl::dispatchPending() {
    SDL_Event e;
    if (!SDL_PollEvent(&e))
        return false;
    handleEvent(e);
    return true;
}

void OSSdl::waitAndDispatch() {
    SDL_Event e;
    if (SDL_WaitEvent(&e))
        handleEvent(e);
}

// Quitting goes through the loop; with no loop set, window closes and Alt+F4 have no effect.
void OSSdl::quit() {
    if (m_loop)
        m_loop->postQuit(0);
}

// The raise event type is only known at run time, so it is checked before the switch.
void OSSdl::handleEvent(const SDL_Event& e) {
    if (e.type == m_raiseEvent) {
        lang::debugPrint("framework: Window \"%s\" raised for a second instance\n", title().c_str());
        if (m_window) {
            if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED)
                SDL_RestoreWindow(m_window);
            SDL_RaiseWindow(m_window);
        }
        return;
    }
    switch (e.type) {
    case SDL_QUIT:
        quit();
        break;
    case SDL_WINDOWEVENT:
        windowEvent(e);
        break;
    case SDL_KEYDOWN:
        keyEvent(e, true);
        break;
    case SDL_KEYUP:
        keyEvent(e, false);
        break;
    case SDL_MOUSEMOTION: {
        if (!m_app)
            break;
        // When captured, coordinates are taken relative to the window centre, where holdPointer
        // warps the pointer; a motion to 410,300 in an 800x600 window gives 10,0.
        float x = static_cast<float>(e.motion.x), y = static_cast<float>(e.motion.y);
        if (m_captured && m_window) {
            int w = 0, h = 0;
            SDL_GetWindowSize(m_window, &w, &h);
            x -= w / 2;
            y -= h / 2;
        }
        // For renderers that apply orientation, the pointer is rotated into their frame using the
        // context's size.
        if (m_context && rendererUsesOrientation(m_context->rendererType()))
            mapPointerToOrientation(x, y, m_context->orientation(), m_context->width(), m_context->height());
        m_app->pointerMoved(x, y);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (!m_app)
            break;
        // Buttons other than left, middle and right map to -1 and are dropped.
        int button = e.button.button == SDL_BUTTON_LEFT     ? BUTTON_LEFT
                     : e.button.button == SDL_BUTTON_MIDDLE ? BUTTON_MIDDLE
                     : e.button.button == SDL_BUTTON_RIGHT  ? BUTTON_RIGHT
                                                            : -1;
        if (button < 0)
            break;
        if (e.type == SDL_MOUSEBUTTONDOWN)
            m_app->buttonDown(button);
        else
            m_app->buttonUp(button);
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (!m_app || e.wheel.y == 0)
            break;
        // Flipped wheels report y inverted, so it is negated to keep one notch direction; events
        // whose y is zero, such as purely horizontal scrolls, are ignored above.
        int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        m_app->wheel(notches);
        break;
    }
    default:
        break;
    }
}

void OSSdl::windowEvent(const SDL_Event& e) {
    switch (e.window.event) {
    case SDL_WINDOWEVENT_MOVED:
        // A move may put the window on another monitor, so the display size is refreshed.
        if (!m_error && m_context) {
            int w, h;
            monitorSize(&w, &h);
            m_context->setDisplaySize(w, h);
        }
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        int w = e.window.data1, h = e.window.data2;
        if (w <= 0 || h <= 0 || m_error)
            break;
        if (m_context) {
            // The context gets the drawable size in pixels, which can differ from the window size;
            // the event's size is the fallback when there is no window.
            int dw = w, dh = h;
            if (m_window)
                SDL_GL_GetDrawableSize(m_window, &dw, &dh);
            m_context->setSize(dw, dh);
        }
        if (m_app) {
            m_app->sizeChanged();
            // After sizeChanged, the application also gets a zero-time update flagged
            // UPDATE_RESIZE.
            if (m_context)
                m_app->update(0, m_context, UPDATE_RESIZE);
        }
        updateTitle();
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        activationChanged(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        activationChanged(false);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        quit();
        break;
    case SDL_WINDOWEVENT_LEAVE:
        // Leaving the window releases all buttons, so one let go outside it does not stay down.
        if (m_app)
            m_app->releaseButtons();
        break;
    default:
        break;
    }
}

void OSSdl::activationChanged(bool active) {
    // Duplicate focus events do nothing. In the error state the flag is still tracked, but the
    // window, grab and application are left alone.
    if (active == m_active)
        return;
    m_active = active;
    lang::debugPrint("framework: Window \"%s\" %s\n", title().c_str(), active ? "activated" : "deactivated");
    if (m_error)
        return;
    // A fullscreen window minimises when it loses focus and is restored when it regains it.
    if (m_fullscreen && m_window) {
        if (active)
            SDL_RestoreWindow(m_window);
        else
            SDL_MinimizeWindow(m_window);
    }
    updateConfinement();
    if (m_app) {
        m_app->activationChanged(active);
        m_app->audioActivationChanged(active);
    }
}

void OSSdl::keyEvent(const SDL_Event& e, bool down) {
    SDL_Scancode sc = e.key.keysym.scancode;
    bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
    int code = keyCodeForScancode(sc);
    // Alt's own press is still game input. Alt+Return toggles fullscreen only on a first press,
    // not on auto-repeat; Alt+F4 quits; any other Alt combination is swallowed.
    if (down && alt && code != KEY_ALT) {
        // Keys pressed with Alt are window commands, not game input.
        if (sc == SDL_SCANCODE_RETURN && !e.key.repeat)
            setFullscreen(!m_fullscreen);
        else if (sc == SDL_SCANCODE_F4)
            quit();
        return;
    }
    // Unmapped keys are dropped. Auto-repeats are not filtered, so keyDown may come several times
    // before one keyUp.
    if (code == KEY_NONE || !m_app)
        return;
    // Releases always go through, also under Alt, so no key stays held.
    if (down)
        m_app->keyDown(code);
    else
        m_app->keyUp(code);
}

void OSSdl::setResolution(int width, int height) {
    // Non-positive sizes are ignored.
    if (m_window && width > 0 && height > 0)
        SDL_SetWindowSize(m_window, width, height);
}

// The context changes first, so orientationChanged and sizeChanged already see the new
// orientation.
void OSSdl::setOrientation(int orientation) {
    if (m_context)
        m_context->setOrientation(orientation);
    if (m_app) {
        m_app->orientationChanged();
        m_app->sizeChanged();
    }
}

// Has no effect in this layer.
void OSSdl::setIdleAllowed(bool) {}

// Unlike activationChanged, activate and deactivate set the state and notify without comparing to
// the previous state, and leave the grab as it is.
void OSSdl::activate() {
    m_active = true;
    if (m_app) {
        m_app->activationChanged(true);
        m_app->audioActivationChanged(true);
    }
}

void OSSdl::deactivate() {
    m_active = false;
    if (m_app) {
        m_app->activationChanged(false);
        m_app->audioActivationChanged(false);
    }
}

void OSSdl::setFullscreen(bool on) {
    // A request for the current state does nothing.
    if (!m_window || on == m_fullscreen)
        return;
    if (on) {
        // Geometry is saved only on the way in, so leaving restores the windowed size and place
        // from just before this switch.
        SDL_GetWindowPosition(m_window, &m_savedX, &m_savedY);
        SDL_GetWindowSize(m_window, &m_savedW, &m_savedH);
        // Desktop fullscreen keeps the monitor's mode. On failure m_fullscreen stays false and the
        // grab is not touched.
        if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            lang::debugPrint("framework: fullscreen failed: %s\n", SDL_GetError());
            return;
        }
        m_fullscreen = true;
    } else {
        SDL_SetWindowFullscreen(m_window, 0);
        // SDL puts the window back itself; only a window manager that lost
        // the geometry needs it set again.
        int x, y, w, h;
        SDL_GetWindowPosition(m_window, &x, &y);
        SDL_GetWindowSize(m_window, &w, &h);
        // Size and place are reset only where they differ; a window that comes back at 800x600
        // when 1024x768 was saved is resized, while its position stays.
        if (w != m_savedW || h != m_savedH)
            SDL_SetWindowSize(m_window, m_savedW, m_savedH);
        if (x != m_savedX || y != m_savedY)
            SDL_SetWindowPosition(m_window, m_savedX, m_savedY);
        m_fullscreen = false;
    }
    // Fullscreen is one of the grab conditions, so confinement follows the new state.
    updateConfinement();
}

// Capture cannot fail here; turning it off also ends any hold.
bool OSSdl::captureMouse(bool on) {
    m_captured = on;
    if (!on)
        releasePointer();
    updateCursorVisibility();
    return true;
}

// The grab is set before the pointer is warped to the centre, the point captured motion is
// measured from.
void OSSdl::holdPointer() {
    if (!m_window)
        return;
    m_holding = true;
    updateConfinement();
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    SDL_WarpMouseInWindow(m_window, w / 2, h / 2);
}

void OSSdl::releasePointer() {
    m_holding = false;
    updateConfinement();
}

// The error state, or an inactive window, always releases the grab.
void OSSdl::updateConfinement() {
    if (!m_window)
        return;
    // A fullscreen window keeps the pointer while it is active; a captured
    // pointer is held for the frames that ask for it.
    bool grab = !m_error && m_active && (m_fullscreen || m_holding);
    SDL_SetWindowGrab(m_window, grab ? SDL_TRUE : SDL_FALSE);
}

} // namespace framework
