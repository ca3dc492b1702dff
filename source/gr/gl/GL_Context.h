// The rendering context on OpenGL 2.0 with GLSL 1.20, made on an SDL window.
#pragma once

#include "gr/Batch2D.h"
#include "gr/Context.h"
#include "gr/gl/GL_BatchBuffers.h"
#include "gr/gl/GL_Device.h"
#include "lang/Array.h"

struct SDL_Window;

namespace gr {

class GL_Texture;

class GL_Context : public Context, private Batch2D::Sink {
public:
    // The standard 2D effects, loaded on first use from the shader path.
    enum StandardShader {
        SHADER_VERTEXCOLOR = 0,
        SHADER_VERTEXCOLOR_ALPHA,
        SHADER_SPRITE,
        SHADER_SPRITE_ALPHA,
        SHADER_STANDARD_COUNT
    };

    // Creates an OpenGL context on the window and makes it current. The
    // window must have been created with SDL_WINDOW_OPENGL. Throws
    // GraphicsException when the driver lacks OpenGL 2.0 or GLSL 1.20.
    explicit GL_Context(SDL_Window* window);
    ~GL_Context() override;

    // What a renderer built on these objects changes: its device profile,
    // its version requirement (checked before any state is set; throws
    // GraphicsException) and the shader names of the StandardShader slots.
    struct Variant {
        GL_Device::Profile profile;
        void (*requireDevice)();
        const char* const* standardNames;
        bool fixedFunction;
    };

    lang::Ptr<Palette> createPalette(int entries) override;
    lang::Ptr<Texture> createTexture(int width, int height, int mipLevels, SurfaceFormat* format, Palette* palette,
                                     int usage) override;
    lang::Ptr<Texture> loadTexture(const lang::String& fileName) override;
    lang::Ptr<Image> createImage(int width, int height, int mipLevels, SurfaceFormat format, Palette* palette) override;
    lang::Ptr<Image> loadImage(const lang::String& fileName) override;
    lang::Ptr<Primitive> createPrimitive(PrimitiveType type, const VertexFormat& format, int maxVertices,
                                         int maxIndices, int usage) override;
    void drawLine2D(uint32_t colour, int x0, int y0, int x1, int y1, int width) override;
    void fillRect2D(uint32_t colour, int x, int y, int width, int height) override;
    // texRect: the destination pixels one repetition of the image spans
    // (width, height) and the offset into the repetition at the rectangle's
    // top-left corner. The image repeats across the rectangle, one quad per
    // repetition, up to MAX_IMAGE_TILES; beyond that it is stretched once.
    void drawImage2D(Image* image, const float texRect[4], int x, int y, int width, int height) override;
    static constexpr int MAX_IMAGE_TILES = 4096;
    RendererType rendererType() const override { return RENDERER_GL2; }
    void setSize(int width, int height) override;
    void beginScene() override {}
    void endScene() override {}
    void reloadShaders() override;
    void present() override;
    void clear(uint32_t colour, bool clearColour = true, bool clearDepth = true, bool clearStencil = true) override;
    void releaseContext() override;
    void resumeContext() override;
    void flush2D() override;

    Batch2D& batch() { return m_batch; }
    Shader* standardShader(StandardShader which);
    int maxTextureSize() const { return m_maxTextureSize; }
    // Stands in for a smaller device limit in tests.
    void setMaxTextureSize(int size) { m_maxTextureSize = size; }

    // The pixels of the bound frame buffer (window or render target) as
    // R, G, B, A rows, top row first.
    std::vector<uint8_t> readPixels(int* width, int* height);

    // Bookkeeping of GL_Texture.
    void addTexture(GL_Texture* texture) { m_textures.add(texture); }
    void removeTexture(GL_Texture* texture);
    const lang::Array<GL_Texture*>& textures() const { return m_textures; }
    // Binds the current target's frame buffer again (after creating another).
    void rebindRenderTarget();
    // True for the fixed-function renderer built on these objects.
    bool fixedFunction() const { return m_variant.fixedFunction; }

protected:
    GL_Context(SDL_Window* window, const Variant& variant);

    std::vector<uint8_t> readBackBuffer(int* width, int* height) override;
    void applyViewport(const int rect[4]) override;
    void applyScissor(const int rect[4]) override;
    void applyFrontFace(bool clockwise) override;
    void bindRenderTarget(Texture* target) override;
    lang::Ptr<Shader> loadShader(const lang::String& name, const lang::String& path, int flags) override;

private:
    Variant m_variant;
    GL_Device m_device;
    // After the device, so it goes while the GL context still exists.
    GL_BatchBuffers m_batchBuffers;
    Batch2D m_batch;
    lang::Array<GL_Texture*> m_textures;
    lang::Ptr<Shader> m_standard[SHADER_STANDARD_COUNT];
    int m_maxTextureSize = 0;

    void drawBatch(Batch2D& batch) override;
    void releaseAll();
};

// Builds a GL_Context on the window (see GL_Context::GL_Context).
lang::Ptr<Context> GL_createContext(SDL_Window* window);

} // namespace gr
