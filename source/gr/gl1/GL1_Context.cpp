#include "gr/gl1/GL1_Context.h"

#include "gr/gl/GL_StateCache.h"
#include "lang/Throwable.h"

#include <GL/glew.h>

namespace gr {

GL1_Context::GL1_Context(SDL_Window* window, int orientation) : m_device(window, GL_Device::PROFILE_COMPATIBILITY) {
    if (!GLEW_VERSION_1_3)
        throw lang::GraphicsException("OpenGL 1.3 is not supported");
    int w = 0, h = 0;
    m_device.drawableSize(&w, &h);
    setOrientation(orientation);
    setSize(w, h);
}

lang::Ptr<Context> GL1_createContext(SDL_Window* window, int orientation) {
    return new GL1_Context(window, orientation);
}

void GL1_Context::clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil) {
    m_device.clear(colour, clearColour, clearDepth, clearStencil);
}

void GL1_Context::present() {
    finishFrame();
    m_device.swap();
}

std::vector<uint8_t> GL1_Context::readBackBuffer(int* width, int* height) {
    std::vector<uint8_t> pixels = m_device.readPixels(m_backWidth, m_backHeight, true);
    *width = pixels.empty() ? 0 : m_backWidth;
    *height = pixels.empty() ? 0 : m_backHeight;
    return pixels;
}

void GL1_Context::applyViewport(const int rect[4]) { GL_StateCache::instance().setViewport(rect); }

} // namespace gr
