// Shared pieces of the resource tests: a context whose images record their
// draws, byte builders for hand-made resource files, and scratch folders.
#pragma once

#include "gr/Context.h"
#include "gr/Image.h"
#include "gr/Texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game_test {

struct Draw {
    float x, y, w, h;
    bool mapped;
    float uv[8];
    int sx, sy, sw, sh;
};

class FakeTexture : public gr::Texture {
public:
    FakeTexture(int w, int h) : m_w(w), m_h(h) {}
    int width() const override { return m_w; }
    int height() const override { return m_h; }
    void format(gr::SurfaceFormat* f) const override { *f = gr::SurfaceFormat::SURFACE_A8B8G8R8; }
    void blt(int, int, const void*, int, int, int, int, gr::SurfaceFormat, const void*, gr::SurfaceFormat) override {}
    const lang::String& name() const override { return m_name; }
    void setName(const lang::String& n) override { m_name = n; }

private:
    int m_w, m_h;
    lang::String m_name;
};

// Records every draw into a list shared by all images of its context.
class FakeImage : public gr::Image {
public:
    FakeImage(std::vector<Draw>* draws, int w, int h, bool withTexture);
    void drawMapped(gr::Context*, float x, float y, float w, float h, const float uv[8]) override;
    void drawRegion(gr::Context*, float x, float y, int sx, int sy, int sw, int sh, float dw, float dh) override;
    void blt(int, int, const void*, int, int, int, int, gr::SurfaceFormat, const void*, gr::SurfaceFormat) override {}
    int width() const override { return m_w; }
    int height() const override { return m_h; }
    void format(gr::SurfaceFormat* f) const override { *f = gr::SurfaceFormat::SURFACE_A8B8G8R8; }
    gr::Texture* texture() const override { return m_texture.get(); }
    gr::Shader* shader() override { return nullptr; }

private:
    std::vector<Draw>* m_draws;
    int m_w, m_h;
    lang::Ptr<FakeTexture> m_texture;
};

// loadImage reads the file through FileInputStream (bundle included); PNG
// files get their real size, others 64 x 32. The backing texture is rounded up to powers of two.
class FakeContext : public gr::Context {
public:
    FakeContext() { setSize(640, 480); }
    lang::Ptr<gr::Image> loadImage(const lang::String& fileName) override;
    void beginScene() override {}
    void endScene() override {}
    void present() override {}
    void clear(uint32_t, bool, bool, bool) override {}
    gr::RendererType rendererType() const override { return gr::RENDERER_GL2; }

    std::vector<Draw> draws;
    std::vector<std::string> loaded;
    bool textures = true;

protected:
    std::vector<uint8_t> readBackBuffer(int* w, int* h) override {
        *w = *h = 0;
        return {};
    }
};

// Big-endian writer for hand-made resource files.
class Bytes {
public:
    Bytes& u8(int v) {
        data.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Bytes& i16(int v) { return u8(v >> 8).u8(v); }
    Bytes& i32(int64_t v) {
        return u8(static_cast<int>(v >> 24))
            .u8(static_cast<int>(v >> 16))
            .u8(static_cast<int>(v >> 8))
            .u8(static_cast<int>(v));
    }
    Bytes& utf(const std::string& s) {
        i16(static_cast<int>(s.size()));
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& tag(const char* id) {
        for (int i = 0; i < 4; ++i)
            u8(id[i]);
        return *this;
    }
    Bytes& raw(const Bytes& b) {
        data.insert(data.end(), b.data.begin(), b.data.end());
        return *this;
    }
    Bytes& chunk(const char* id, const Bytes& b) { return tag(id).i32(static_cast<int64_t>(b.data.size())).raw(b); }
    // "TUV8", the length of the rest, then this.
    Bytes container() const {
        Bytes f;
        f.tag("TUV8").i32(static_cast<int64_t>(data.size())).raw(*this);
        return f;
    }
    std::vector<uint8_t> data;
};

// A fresh, empty folder of that name, kept until the test process ends.
std::string scratchDir(const std::string& name);
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
void writeText(const std::string& path, const std::string& text);
// The tvhtool program; its output goes to out.
int runTool(const std::string& args, std::string* out = nullptr);

} // namespace game_test
