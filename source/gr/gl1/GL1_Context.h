// The "gl1" renderer: an OpenGL 1.3 compatibility context on the SDL window.
// It sizes the viewport, clears, presents and reads frames back; it has no
// device objects or 2D drawing of its own, so those calls get Context's
// answers (the factories throw "Not supported", 2D calls draw nothing).
#pragma once

#include "gr/Context.h"
#include "gr/gl/GL_Device.h"

struct SDL_Window;

namespace gr {

class GL1_Context : public Context {
public:
    // orientation is in quarter turns. Throws GraphicsException when the
    // driver cannot give OpenGL 1.3.
    GL1_Context(SDL_Window* window, int orientation);

    void beginScene() override {}
    void endScene() override {}
    // Clears the chosen buffers; depth writing is off afterwards.
    void clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil) override;
    void present() override;
    RendererType rendererType() const override { return RENDERER_GL1; }

protected:
    std::vector<uint8_t> readBackBuffer(int* width, int* height) override;
    void applyViewport(const int rect[4]) override;

private:
    GL_Device m_device;
};

// Builds a GL1_Context on the window with the configured orientation.
lang::Ptr<Context> GL1_createContext(SDL_Window* window, int orientation);

} // namespace gr
