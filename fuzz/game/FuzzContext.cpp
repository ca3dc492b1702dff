/*
 * Supplies the fuzz targets with one process-wide graphics context whose loadImage returns a 256 x
 * 128 image that draws nothing and has no shader. Each image owns a texture of the same size and
 * format that ignores blits. The context reads back an empty buffer, so resource loaders and
 * drawing code run without a device.
 */
#include "FuzzContext.h"

#include "gr/Image.h"
#include "gr/Texture.h"

namespace game_fuzz {

namespace {

// Its 256 x 128 size and A8B8G8R8 format match NullImage's, so an image and its texture agree.
class NullTexture : public gr::Texture {
public:
    int width() const override { return 256; }
    int height() const override { return 128; }
    void format(gr::SurfaceFormat* f) const override { *f = gr::SurfaceFormat::SURFACE_A8B8G8R8; }
    void blt(int, int, const void*, int, int, int, int, gr::SurfaceFormat, const void*, gr::SurfaceFormat) override {}
    const lang::String& name() const override { return m_name; }
    void setName(const lang::String& n) override { m_name = n; }
    lang::String m_name;
};

class NullImage : public gr::Image {
public:
    void drawMapped(gr::Context*, float, float, float, float, const float*) override {}
    void drawRegion(gr::Context*, float, float, int, int, int, int, float, float) override {}
    void blt(int, int, const void*, int, int, int, int, gr::SurfaceFormat, const void*, gr::SurfaceFormat) override {}
    int width() const override { return 256; }
    int height() const override { return 128; }
    void format(gr::SurfaceFormat* f) const override { *f = gr::SurfaceFormat::SURFACE_A8B8G8R8; }
    gr::Texture* texture() const override { return m_texture.get(); }
    gr::Shader* shader() override { return nullptr; }
    // Each image creates its own texture and holds a reference to it.
    lang::Ptr<NullTexture> m_texture = new NullTexture();
};

class NullContext : public gr::Context {
public:
    // Returns a new image on every call whatever the name.
    lang::Ptr<gr::Image> loadImage(const lang::String&) override { return new NullImage(); }
    void beginScene() override {}
    void endScene() override {}
    void present() override {}
    void clear(uint32_t, bool, bool, bool) override {}
    gr::RendererType rendererType() const override { return gr::RENDERER_GL2; }

protected:
    std::vector<uint8_t> readBackBuffer(int*, int*) override { return {}; }
};

} // namespace

// Built on the first call and kept for the life of the process. The static Ptr holds the
// reference, and callers get the raw pointer.
gr::Context* context() {
    static lang::Ptr<NullContext> instance = new NullContext();
    return instance.get();
}

} // namespace game_fuzz
