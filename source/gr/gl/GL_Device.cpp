#include "gr/gl/GL_Device.h"

#include "gr/gl/GL_StateCache.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>

namespace gr {

namespace {

const char* glText(GLenum name) {
    const char* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "";
}

} // namespace

GL_Device::GL_Device(SDL_Window* window, Profile profile) : m_window(window), m_context(nullptr) {
    // The attribute is SDL's process-wide state: set it either way, so one
    // renderer's choice does not carry over to the next one tried.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        profile == PROFILE_COMPATIBILITY ? SDL_GL_CONTEXT_PROFILE_COMPATIBILITY : 0);
    m_context = SDL_GL_CreateContext(window);
    if (!m_context)
        throw lang::GraphicsException(lang::Format("SDL_GL_CreateContext failed with code {0}", SDL_GetError()));
    try {
        if (SDL_GL_MakeCurrent(window, m_context) != 0)
            throw lang::GraphicsException(lang::Format("SDL_GL_MakeCurrent failed with code {0}", SDL_GetError()));
        loadEntryPoints();
    } catch (...) {
        // The destructor does not run for a half-made device.
        SDL_GL_DeleteContext(m_context);
        throw;
    }
    // The cache is process-wide; a new context starts from unknown state.
    GL_StateCache::instance().invalidate();
}

GL_Device::~GL_Device() {
    SDL_GL_MakeCurrent(m_window, nullptr);
    SDL_GL_DeleteContext(m_context);
    GL_StateCache::instance().invalidate();
}

void GL_Device::loadEntryPoints() {
    lang::debugPrint("Vendor: %s\nRenderer: %s\nVersion: %s\n", glText(GL_VENDOR), glText(GL_RENDERER),
                     glText(GL_VERSION));
    glewExperimental = GL_TRUE;
    GLenum err = glewInit();
    // GLEW built for GLX reports a missing GLX display on EGL-only systems
    // although the entry points load fine.
    if (err != GLEW_OK && err != GLEW_ERROR_NO_GLX_DISPLAY)
        throw lang::GraphicsException(
            lang::Format("glewInit failed! Reason: {0}", reinterpret_cast<const char*>(glewGetErrorString(err))));
}

void GL_Device::drawableSize(int* width, int* height) const { SDL_GL_GetDrawableSize(m_window, width, height); }

void GL_Device::clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil) {
    GL_StateCache& cache = GL_StateCache::instance();
    GLbitfield mask = 0;
    if (clearColour) {
        const float rgba[4] = {((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                               (colour & 0xFF) / 255.0f, (colour >> 24) / 255.0f};
        cache.setClearColor(rgba);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (mask)
        glClear(mask);
    cache.clearDepthStencil((clearDepth ? GL_DEPTH_BUFFER_BIT : 0) | (clearStencil ? GL_STENCIL_BUFFER_BIT : 0));
    cache.setDepthMask(false);
}

std::vector<uint8_t> GL_Device::readPixels(int width, int height, bool backBuffer) const {
    if (width <= 0 || height <= 0)
        return {};
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (backBuffer)
        glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's rows start at the bottom.
    size_t row = size_t(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(pixels.begin() + y * row, pixels.begin() + (y + 1) * row,
                         pixels.begin() + (height - 1 - y) * row);
    return pixels;
}

void GL_Device::swap() { SDL_GL_SwapWindow(m_window); }

void GL_setSwapInterval(int interval) {
    // A driver without swap control (a virtual X server) refuses a change.
    const char* refusal = SDL_GL_SetSwapInterval(interval) != 0 ? SDL_GetError() : "";
    lang::debugPrint("gr: swap interval %d asked, %d in effect %s\n", interval, SDL_GL_GetSwapInterval(), refusal);
}

void GL_setWindowAttributes() {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

} // namespace gr
