/*
 * Creates an OpenGL context on an SDL window, loads its entry points with GLEW and requires OpenGL
 * 1.3, then sets the orientation and viewport from the drawable size. clear, present and
 * readBackBuffer then act on that context's back buffer.
 */
#include "framework/sdl/GLContext.h"

#include "lang/Debug.h"
#include "lang/Throwable.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>

namespace framework {

GLContext::GLContext(SDL_Window* window, int orientation) : m_window(window), m_gl(nullptr)
{
    // The fixed-function entry points exist only in a compatibility context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    m_gl = SDL_GL_CreateContext(window);
    if (!m_gl)
        throw lang::GraphicsException(lang::Format("Failed to create OpenGL context: {0}", SDL_GetError()));
    try {
        glewExperimental = GL_TRUE;
        GLenum err = glewInit();
        // GLEW built for GLX reports a missing GLX display on EGL-only systems
        // although the core entry points load fine.
        if (err != GLEW_OK && err != GLEW_ERROR_NO_GLX_DISPLAY)
            throw lang::GraphicsException(lang::Format("Failed to load OpenGL entry points: {0}",
                reinterpret_cast<const char*>(glewGetErrorString(err))));
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        lang::debugPrint("framework: OpenGL %s (%s)\n", version ? version : "?",
                         reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        if (!GLEW_VERSION_1_3)
            throw lang::GraphicsException(lang::Format("OpenGL 1.3 is not available (driver has {0})",
                version ? version : "none"));
    } catch (...) {
        // A throwing constructor runs no destructor, so the context is deleted here before
        // rethrowing.
        SDL_GL_DeleteContext(m_gl);
        throw;
    }
    // Interval 1 waits for the display refresh on each swap.
    SDL_GL_SetSwapInterval(1);
    int w = 0, h = 0;
    // The drawable size is in pixels, which can differ from the window size.
    SDL_GL_GetDrawableSize(window, &w, &h);
    setOrientation(orientation);
    setSize(w, h);
}

GLContext::~GLContext()
{
    if (m_gl)
        SDL_GL_DeleteContext(m_gl);
}

void GLContext::setSize(int width, int height)
{
    Context::setSize(width, height);
    glViewport(0, 0, width, height);
}

void GLContext::clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil)
{
    GLbitfield mask = 0;
    if (clearColour) {
        // The colour is A8R8G8B8: 0xFF284870 gives red 0x28, green 0x48 and blue 0x70, each over
        // 255, and alpha 1.
        glClearColor(((colour >> 16) & 0xff) / 255.0f, ((colour >> 8) & 0xff) / 255.0f,
                     (colour & 0xff) / 255.0f, ((colour >> 24) & 0xff) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (clearDepth) {
        // glClear honours the depth write mask, so writes are enabled for the clear and turned off
        // again after it.
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearStencil)
        mask |= GL_STENCIL_BUFFER_BIT;
    glClear(mask);
    glDepthMask(GL_FALSE);
}

void GLContext::present()
{
    // The frame is captured before the swap, while the back buffer still holds it.
    captureFrame();
    SDL_GL_SwapWindow(m_window);
}

std::vector<uint8_t> GLContext::readBackBuffer(int* width, int* height)
{
    int w = m_backWidth, h = m_backHeight;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    if (w <= 0 || h <= 0) {
        *width = *height = 0;
        return {};
    }
    // Alignment 1 keeps rows packed at w * 4 bytes, as the row swap below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's rows start at the bottom.
    size_t row = static_cast<size_t>(w) * 4;
    // Swaps row y with row h-1-y; with h = 3 only rows 0 and 2 trade places.
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(pixels.begin() + y * row, pixels.begin() + (y + 1) * row,
                         pixels.begin() + (h - 1 - y) * row);
    *width = w;
    *height = h;
    return pixels;
}

} // namespace framework
