// The one rendering context of the tests: it draws nothing and records what it
// is asked to do. Every 2D call with the 2D state it was made under, every
// image draw, every primitive rendered with its vertex data, clears, presents,
// flushes and viewports, the images, textures and shaders loaded.
#pragma once

#include "support/gr/FakeShader.h"

#include "gr/Context.h"
#include "gr/DIPrimitive.h"
#include "gr/Image.h"
#include "gr/Texture.h"
#include "io/FileInputStream.h"
#include "lang/String.h"
#include "lang/Throwable.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace gr_test {

// One draw of an image: drawMapped with its texture coordinates, or
// drawRegion with its source rectangle (and the coordinates that gives).
struct ImageDraw {
    const gr::Image* image;
    float x, y, w, h;
    bool mapped;
    float uv[8];
    int sx, sy, sw, sh;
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
    RecordingTexture(int w, int h, const lang::String& name = lang::String()) : m_w(w), m_h(h), m_name(name) {}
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

// Its texture is its size rounded up to powers of two, as the renderers make
// it, unless it is made without one. Draws carry the context's 2D state (the
// default state without a context).
class RecordingImage : public gr::Image {
public:
    RecordingImage(std::vector<ImageDraw>* draws, gr::Context* context, int w, int h, bool withTexture = true)
        : m_draws(draws), m_context(context), m_w(w), m_h(h),
          m_texture(withTexture ? new RecordingTexture(powerOfTwo(w), powerOfTwo(h)) : nullptr) {}
    void drawMapped(gr::Context*, float x, float y, float w, float h, const float uv[8]) override {
        ImageDraw d{this, x, y, w, h, true, {}, 0, 0, 0, 0, state()};
        std::copy(uv, uv + 8, d.uv);
        m_draws->push_back(d);
    }
    void drawRegion(gr::Context*, float x, float y, int sx, int sy, int sw, int sh, float dw, float dh) override {
        ImageDraw d{this, x, y, dw, dh, false, {}, sx, sy, sw, sh, state()};
        if (m_texture) {
            float tw = float(m_texture->width()), th = float(m_texture->height());
            const float uv[8] = {sx / tw, sy / th,        (sx + sw) / tw, sy / th,
                                 sx / tw, (sy + sh) / th, (sx + sw) / tw, (sy + sh) / th};
            std::copy(uv, uv + 8, d.uv);
        }
        m_draws->push_back(d);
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

    gr::DrawState2D state() const { return m_context ? *m_context->get2DState() : gr::DrawState2D(); }
};

// One technique with one pass; keeps the textures and floats it is given.
class RecordingShader : public FakeShader {
public:
    explicit RecordingShader(int priority = 0) : m_priority(priority) {}
    lang::Ptr<gr::Shader> clone() const override { return new RecordingShader(m_priority); }
    void setTexture(const char* name, gr::Texture* texture) override { textures[name] = texture; }
    gr::Texture* getTexture(const char* name) const override {
        auto it = textures.find(name);
        return it == textures.end() ? nullptr : it->second.get();
    }
    void setFloat(const char* name, float value) override { floats[name] = value; }
    int begin() override { return 1; }
    void beginPass(int) override { ++passes; }
    int priority() const override { return m_priority; }

    std::map<std::string, lang::Ptr<gr::Texture>> textures;
    std::map<std::string, float> floats;
    int passes = 0;

private:
    int m_priority;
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

// Width x height in pixels (640 x 480 unless given). Images loaded from any
// file are imageWidth x imageHeight; with openFiles the file is opened as the
// real contexts open it (through the installed bundle, a missing file or a
// folder refused) and a PNG file gets its own size. Without imageTextures the
// images have no texture (sprites then draw them by region). Files named in
// missing fail to load as images or textures.
class RecordingContext : public gr::Context {
public:
    explicit RecordingContext(gr::RendererType type = gr::RENDERER_GL2, int width = 640, int height = 480)
        : m_type(type) {
        setSize(width, height);
    }

    lang::Ptr<gr::Image> loadImage(const lang::String& fileName) override {
        refuseMissing(fileName);
        int w = imageWidth, h = imageHeight;
        if (openFiles)
            readSize(fileName, &w, &h);
        loaded.push_back(fileName.c_str());
        return new RecordingImage(&draws, this, w, h, imageTextures);
    }
    lang::Ptr<gr::Texture> loadTexture(const lang::String& fileName) override {
        textureLoads[fileName.c_str()]++;
        refuseMissing(fileName);
        return new RecordingTexture(4, 4, fileName);
    }
    lang::Ptr<gr::Primitive> createPrimitive(gr::PrimitiveType type, const gr::VertexFormat& format, int v, int i,
                                             int) override {
        ++primitivesCreated;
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
    void present() override {
        finishFrame();
        ++presents;
    }
    void clear(uint32_t colour, bool, bool, bool) override { clears.push_back(colour); }
    void flush2D() override { ++flushes; }
    gr::RendererType rendererType() const override { return m_type; }
    bool isReady() const override { return ready; }

    uint32_t lastClear() const { return clears.empty() ? 0 : clears.back(); }
    int shaderLoads(const std::string& name) const {
        return static_cast<int>(std::count(shaderNames.begin(), shaderNames.end(), name));
    }
    // Forgets the draws, fills, primitives and clears recorded so far.
    void forget() {
        draws.clear();
        rects.clear();
        imageRects.clear();
        primitives.clear();
        clears.clear();
    }

    int imageWidth = 256;
    int imageHeight = 256;
    bool openFiles = false;
    bool imageTextures = true;
    std::set<std::string> missing;
    int shaderPriority = 0;
    bool ready = true;

    std::vector<ImageDraw> draws;
    std::vector<RectFill> rects;
    std::vector<ImageRect> imageRects;
    std::vector<PrimitiveDraw> primitives;
    std::vector<uint32_t> clears;
    std::vector<std::string> loaded;
    std::map<std::string, int> textureLoads;
    std::vector<std::string> shaderNames;
    int primitivesCreated = 0;
    int presents = 0;
    int flushes = 0;
    int viewportCalls = 0;
    int lastViewport[4] = {};

protected:
    lang::Ptr<gr::Shader> loadShader(const lang::String& name, const lang::String&, int) override {
        shaderNames.push_back(name.c_str());
        return new RecordingShader(shaderPriority);
    }
    // The last clear colour, as one pixel.
    std::vector<uint8_t> readBackBuffer(int* w, int* h) override {
        *w = *h = 1;
        uint32_t c = lastClear();
        return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255};
    }
    void applyViewport(const int r[4]) override {
        ++viewportCalls;
        std::copy(r, r + 4, lastViewport);
    }

private:
    gr::RendererType m_type;

    void refuseMissing(const lang::String& fileName) const {
        if (missing.count(fileName.c_str()))
            throw lang::IOException(lang::Format("Failed to open {0}", fileName));
    }
    static void readSize(const lang::String& fileName, int* w, int* h) {
        io::FileInputStream f(fileName);
        unsigned char header[24] = {};
        if (f.read(header, 24) == 24 && header[1] == 'P' && header[2] == 'N' && header[3] == 'G') {
            *w = (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
            *h = (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23];
        }
    }
};

} // namespace gr_test
