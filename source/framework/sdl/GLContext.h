// The "gl1" renderer on the SDL window: an OpenGL 1.3 compatibility context
// that clears and presents frames; it has no 2D drawing of its own.
#pragma once

#include "gr/Context.h"

struct SDL_Window;

namespace framework {

class GLContext : public gr::Context {
public:
    // orientation is in quarter turns. Throws lang::GraphicsException when the
    // driver cannot give OpenGL 1.3.
    GLContext(SDL_Window* window, int orientation);
    ~GLContext() override;

    void beginScene() override {}
    void endScene() override {}
    void clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil) override;
    void present() override;
    gr::RendererType rendererType() const override { return gr::RENDERER_GL1; }
    void setSize(int width, int height) override;

protected:
    std::vector<uint8_t> readBackBuffer(int* width, int* height) override;

private:
    SDL_Window* m_window;
    void* m_gl;
};

} // namespace framework
