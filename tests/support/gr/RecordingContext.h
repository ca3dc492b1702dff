// A rendering context that draws nothing and records every 2D call with the
// 2D state it was made under, and every primitive rendered with its vertex
// data, for tests of the game's drawing passes.
#pragma once

#include "support/gr/FakeShader.h"

#include "gr/Context.h"
#include "gr/DIPrimitive.h"
#include "gr/Image.h"
#include "gr/Texture.h"
#include "lang/String.h"

#include <map>
#include <string>
#include <vector>

namespace drawing_test {

class RecordingContext;

struct ImageDraw {
    const gr::Image* image;
    float x, y, w, h;
    float uv[8];
    gr::DrawState2D state;
};

struct RectFill {
    uint32_t colour;
    int x, y, w, h;
    gr::DrawState2D state;
};

struct ImageRect {
    const gr::Image* image;
    float texRect[4];
    int x, y, w, h;
};

struct PrimitiveDraw {
    int vertices;
    // Four floats per vertex each.
    std::vector<float> positions, tex0, tex1;
    const gr::Shader* shader;
};

class RecordingTexture : public gr::Texture {
public:
    RecordingTexture(int w, int h) : m_w(w), m_h(h) {}
    int width() const override { return m_w; }
    int height() const override { return m_h; }
    void format(gr::SurfaceFormat* f) const override { *f = gr::SurfaceFormat::SURFACE_A8R8G8B8; }
    void blt(int, int, const void*, int, int, int, int, gr::SurfaceFormat, const void*, gr::SurfaceFormat) override {}
    const lang::String& name() const override { return m_name; }
    void setName(const lang::String& n) override { m_name = n; }

private:
    int m_w, m_h;
    lang::String m_name;
};

inline int powerOfTwo(int n) {
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

class RecordingImage : public gr::Image {
public:
    RecordingImage(std::vector<ImageDraw>* draws, gr::Context* context, int w, int h)
        : m_draws(draws), m_context(context), m_w(w), m_h(h),
          m_texture(new RecordingTexture(powerOfTwo(w), powerOfTwo(h))) {}
    void drawMapped(gr::Context*, float x, float y, float w, float h, const float uv[8]) override {
        ImageDraw d{this, x, y, w, h, {}, *m_context->get2DState()};
        for (int i = 0; i < 8; ++i)
            d.uv[i] = uv[i];
        m_draws->push_back(d);
    }
    void drawRegion(gr::Context* c, float x, float y, int sx, int sy, int sw, int sh, float dw, float dh) override {
        float tw = float(m_texture->width()), th = float(m_texture->height());
        const float uv[8] = {sx / tw, sy / th,        (sx + sw) / tw, sy / th,
                             sx / tw, (sy + sh) / th, (sx + sw) / tw, (sy + sh) / th};
        drawMapped(c, x, y, dw, dh, uv);
    }
    void blt(int, int, const void*, int, int, int, int, gr::SurfaceFormat, const void*, gr::SurfaceFormat) override {}
    int width() const override { return m_w; }
    int height() const override { return m_h; }
    void format(gr::SurfaceFormat* f) const override { *f = gr::SurfaceFormat::SURFACE_A8R8G8B8; }
    gr::Texture* texture() const override { return m_texture.get(); }
    gr::Shader* shader() override { return nullptr; }

private:
    std::vector<ImageDraw>* m_draws;
    gr::Context* m_context;
    int m_w, m_h;
    lang::Ptr<RecordingTexture> m_texture;
};

// One technique with one pass; remembers the textures and floats it is given.
class RecordingShader : public gr_test::FakeShader {
public:
    lang::Ptr<gr::Shader> clone() const override { return new RecordingShader(); }
    void setTexture(const char* name, gr::Texture* texture) override { textures[name] = texture; }
    void setFloat(const char* name, float value) override { floats[name] = value; }
    int begin() override { return 1; }
    void beginPass(int) override { ++passes; }

    std::map<std::string, gr::Texture*> textures;
    std::map<std::string, float> floats;
    int passes = 0;
};

class RecordingPrimitive : public gr::DIPrimitive {
public:
    RecordingPrimitive(gr::PrimitiveType type, std::vector<PrimitiveDraw>* draws) : DIPrimitive(type), m_draws(draws) {}
    void render() override {
        PrimitiveDraw d;
        d.vertices = vertexRangeEnd() - vertexRangeBegin();
        d.positions.resize(size_t(d.vertices) * 4);
        d.tex0.resize(size_t(d.vertices) * 4);
        d.tex1.resize(size_t(d.vertices) * 4);
        getVertexPositions(vertexRangeBegin(), d.positions.data(), d.vertices);
        getVertexTextureCoordinates(vertexRangeBegin(), 0, d.tex0.data(), d.vertices);
        getVertexTextureCoordinates(vertexRangeBegin(), 1, d.tex1.data(), d.vertices);
        d.shader = shader();
        m_draws->push_back(std::move(d));
    }

private:
    std::vector<PrimitiveDraw>* m_draws;
};

// 640 x 480. Images loaded from any file are imageWidth x imageHeight.
class RecordingContext : public gr::Context {
public:
    explicit RecordingContext(gr::RendererType type = gr::RENDERER_GL2) : m_type(type) { setSize(640, 480); }

    lang::Ptr<gr::Image> loadImage(const lang::String&) override {
        return new RecordingImage(&images, this, imageWidth, imageHeight);
    }
    lang::Ptr<gr::Primitive> createPrimitive(gr::PrimitiveType type, const gr::VertexFormat& format, int v, int i,
                                             int) override {
        lang::Ptr<RecordingPrimitive> p = new RecordingPrimitive(type, &primitives);
        p->allocate(format, v, i);
        return p;
    }
    void fillRect2D(uint32_t colour, int x, int y, int w, int h) override {
        rects.push_back({colour, x, y, w, h, *get2DState()});
    }
    void drawImage2D(gr::Image* image, const float texRect[4], int x, int y, int w, int h) override {
        imageRects.push_back({image, {texRect[0], texRect[1], texRect[2], texRect[3]}, x, y, w, h});
    }
    void beginScene() override {}
    void endScene() override {}
    void present() override {}
    void clear(uint32_t colour, bool, bool, bool) override { clears.push_back(colour); }
    gr::RendererType rendererType() const override { return m_type; }

    void forget() {
        images.clear();
        rects.clear();
        imageRects.clear();
        primitives.clear();
        clears.clear();
    }

    int imageWidth = 256;
    int imageHeight = 256;
    std::vector<ImageDraw> images;
    std::vector<RectFill> rects;
    std::vector<ImageRect> imageRects;
    std::vector<PrimitiveDraw> primitives;
    std::vector<uint32_t> clears;
    std::vector<std::string> shaderNames;

protected:
    lang::Ptr<gr::Shader> loadShader(const lang::String& name, const lang::String&, int) override {
        shaderNames.push_back(name.c_str());
        return new RecordingShader();
    }
    std::vector<uint8_t> readBackBuffer(int* w, int* h) override {
        *w = *h = 0;
        return {};
    }

private:
    gr::RendererType m_type;
};

} // namespace drawing_test
