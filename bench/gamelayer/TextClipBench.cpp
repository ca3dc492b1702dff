// clipText on long texts with a real bitmap font: the time per unit of text
// should stay flat as the text grows (4,000 to 64,000 short words), and for
// one line holding the whole text as for many short lines.
#include "game/BitmapFont.h"
#include "gamelayer/drawing/TextClipper.h"
#include "gr/Context.h"
#include "gr/Image.h"
#include "gr/Texture.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// A texture that reports 512 x 512 and keeps only its name; blt stores no pixels.
class BenchTexture : public gr::Texture {
public:
    int width() const override { return 512; }
    int height() const override { return 512; }
    void format(gr::SurfaceFormat* f) const override { *f = gr::SurfaceFormat::SURFACE_A8B8G8R8; }
    void blt(int, int, const void*, int, int, int, int, gr::SurfaceFormat, const void*, gr::SurfaceFormat) override {}
    const lang::String& name() const override { return m_name; }
    void setName(const lang::String& n) override { m_name = n; }
    lang::String m_name;
};

// Draws nothing; each image owns one BenchTexture and hands it out from texture().
class BenchImage : public gr::Image {
public:
    void drawMapped(gr::Context*, float, float, float, float, const float[8]) override {}
    void drawRegion(gr::Context*, float, float, int, int, int, int, float, float) override {}
    void blt(int, int, const void*, int, int, int, int, gr::SurfaceFormat, const void*, gr::SurfaceFormat) override {}
    int width() const override { return 512; }
    int height() const override { return 512; }
    void format(gr::SurfaceFormat* f) const override { *f = gr::SurfaceFormat::SURFACE_A8B8G8R8; }
    gr::Texture* texture() const override { return m_texture.get(); }
    gr::Shader* shader() override { return nullptr; }
    lang::Ptr<BenchTexture> m_texture = new BenchTexture();
};

class BenchContext : public gr::Context {
public:
    // Returns a fresh BenchImage for any name, so the font's "font.png" needs no file on disk.
    lang::Ptr<gr::Image> loadImage(const lang::String&) override { return new BenchImage(); }
    void beginScene() override {}
    void endScene() override {}
    void present() override {}
    void clear(uint32_t, bool, bool, bool) override {}
    gr::RendererType rendererType() const override { return gr::RENDERER_GL2; }

protected:
    std::vector<uint8_t> readBackBuffer(int*, int*) override { return {}; }
};

// Big-endian writer for the font file.
struct Writer {
    // The bytes written so far, in order.
    std::vector<uint8_t> d;
    // Low 16 bits, high byte first: i16(300) pushes 0x01 then 0x2C.
    void i16(int v) {
        d.push_back(uint8_t(v >> 8));
        d.push_back(uint8_t(v));
    }
    // High half, then low half: i32(0x00010002) gives 00 01 00 02.
    void i32(uint32_t v) {
        i16(int(v >> 16));
        i16(int(v & 0xFFFF));
    }
    // A 16-bit byte count, then the raw bytes with no terminator: "font.png" becomes 00 08 and
    // eight bytes.
    void utf(const std::string& s) {
        i16(int(s.size()));
        d.insert(d.end(), s.begin(), s.end());
    }
    // Exactly four bytes, with no length before them.
    void tag(const char* t) { d.insert(d.end(), t, t + 4); }
};

// Printable ASCII, every glyph 12 pixels wide, tracking 1.
std::string fontFile() {
    Writer body;
    body.i16(1);
    body.utf("font.png");
    body.i16(2);
    body.i16(1);
    // 95 glyphs, the codes 32 to 126 that the loop below writes.
    body.i16(95);
    // Six 16-bit values per glyph: the code, a cell x of (c % 16) * 20 and a cell y of (c / 16) *
    // 24, so 'A' (65) lands at 20, 96.
    for (int c = 32; c < 127; ++c)
        for (int v : {c, (c % 16) * 20, (c / 16) * 24, 12, 20, 16})
            body.i16(v);
    Writer file;
    file.tag("TUV8");
    // The chunk's size covers the FONT tag and its 4-byte size as well as the body, hence the
    // added 8.
    file.i32(uint32_t(body.d.size() + 8));
    file.tag("FONT");
    file.i32(uint32_t(body.d.size()));
    file.d.insert(file.d.end(), body.d.begin(), body.d.end());
    // The same path is rewritten on every call, and BitmapFont reads the font from it.
    const std::string path = "/tmp/bench_gamelayer_clip_font.fnt";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.d.data()), std::streamsize(file.d.size()));
    return path;
}

// Cycles through six words joined by single spaces: words(3) is "pig bird stone".
lang::String words(int count) {
    static const char* const WORDS[] = {"pig", "bird", "stone", "wood", "glass", "sling"};
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ' ';
        text += WORDS[i % 6];
    }
    return lang::String(text.c_str());
}

// Arguments: the number of words, and the line width in pixels.
void BM_ClipText(benchmark::State& state) {
    BenchContext context;
    lang::Ptr<game::BitmapFont> font = new game::BitmapFont(&context, fontFile().c_str());
    const lang::String text = words(int(state.range(0)));
    // 300 pixels wraps the text into many lines; 100000000 is far wider than any of these texts,
    // so they stay on one line.
    const float width = float(state.range(1));
    int lines = 0;
    for (auto _ : state) {
        ClippedText clipped = TextClipper::clip(font.get(), text, width);
        // Only the last iteration's count is kept; the input is the same every time.
        lines = clipped.lines.size();
        benchmark::DoNotOptimize(clipped.widest);
    }
    state.counters["lines"] = lines;
    // Reported per byte of text, so flat time per unit shows as a steady rate.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.length());
}
// Three text sizes at 300 pixels, plus 16,000 words on a single line.
BENCHMARK(BM_ClipText)
    ->ArgsProduct({{4000, 16000, 64000}, {300}})
    ->Args({16000, 100000000})
    ->Unit(benchmark::kMillisecond);

} // namespace
