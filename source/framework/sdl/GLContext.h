// A minimal OpenGL context on the SDL window: enough for the main loop to
// clear and present frames until the full renderers take its place.
#pragma once

#include "gr/Context.h"

struct SDL_Window;

namespace framework {

class GLContext : public gr::Context {
public:
    // code is gr::RENDERER_GL2 or gr::RENDERER_GL1; throws lang::GraphicsException
    // when the driver cannot give that OpenGL version.
    GLContext(SDL_Window* window, gr::RendererType code, int orientation);
    ~GLContext() override;

    void beginScene() override {}
    void endScene() override {}
    void clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil) override;
    void present() override;
    gr::RendererType rendererType() const override { return m_type; }
    void setSize(int width, int height) override;

    // The attributes the window's visual must have; set before the window exists.
    static void setWindowAttributes();

protected:
    std::vector<uint8_t> readBackBuffer(int* width, int* height) override;

private:
    SDL_Window* m_window;
    void* m_gl;
    gr::RendererType m_type;
};

} // namespace framework
