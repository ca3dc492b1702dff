// The OpenGL context of the window, shared by both OpenGL renderers: creation
// on the SDL window, GLEW start-up, clearing, read-back and buffer swaps.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Window;

namespace gr {

class GL_Device {
public:
    enum Profile {
        // Whatever the driver gives by default.
        PROFILE_DEFAULT,
        // The fixed-function entry points exist only in a compatibility context.
        PROFILE_COMPATIBILITY
    };

    // Creates the context on the window (made with SDL_WINDOW_OPENGL and the
    // attributes of setWindowAttributes), makes it current, loads the entry
    // points, logs the driver's names and forgets the process-wide state
    // cache. The swap interval is the driver's until GL_setSwapInterval. Throws GraphicsException when SDL or GLEW
    // fail; the context is gone again then.
    GL_Device(SDL_Window* window, Profile profile);
    ~GL_Device();

    GL_Device(const GL_Device&) = delete;
    GL_Device& operator=(const GL_Device&) = delete;

    SDL_Window* window() const { return m_window; }
    // The window's size in pixels.
    void drawableSize(int* width, int* height) const;

    // Clears the chosen buffers of the bound frame buffer; colour is
    // A8R8G8B8. Depth writing is off afterwards. The depth and stencil clears
    // wait until something uses them (GL_StateCache::clearDepthStencil).
    void clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil);
    // width x height pixels of the bound frame buffer (the back buffer when
    // backBuffer is set) as R, G, B, A rows, top row first.
    std::vector<uint8_t> readPixels(int width, int height, bool backBuffer) const;
    // Shows the back buffer.
    void swap();

private:
    SDL_Window* m_window;
    void* m_context;

    void loadEntryPoints();
};

// How many display refreshes a buffer swap of the current context waits for
// (0: none); logged with the interval in effect, which a driver without swap
// control keeps.
void GL_setSwapInterval(int interval);

// The visual every OpenGL renderer needs (RGBA8, depth 24, double buffer);
// set before the window is created.
void GL_setWindowAttributes();

} // namespace gr
