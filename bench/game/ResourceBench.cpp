// Resource loading and text drawing costs, without a device: the context's
// images count their draws, so the figures are the resource layer's own work.
// Heap allocations are counted through the global operator new.
#include "AllocationCounter.h"
#include "game/Anchor.h"
#include "game/BitmapFont.h"
#include "game/SpriteSheet.h"
#include "gr/Batch2D.h"
#include "gr/Context.h"
#include "gr/Image.h"
#include "gr/Texture.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace {

// Reports a fixed 1024 x 1024 A8B8G8R8 surface and ignores blt, so nothing is uploaded; only the
// name is kept.
class BenchTexture : public gr::Texture {
public:
    int width() const override { return 1024; }
    int height() const override { return 1024; }
    void format(gr::SurfaceFormat* f) const override { *f = gr::SurfaceFormat::SURFACE_A8B8G8R8; }
    void blt(int, int, const void*, int, int, int, int, gr::SurfaceFormat, const void*, gr::SurfaceFormat) override {}
    const lang::String& name() const override { return m_name; }
    void setName(const lang::String& n) override { m_name = n; }
    lang::String m_name;
};

// Counts the batches the CPU side of the 2D batch hands to the device.
class CountingSink : public gr::Batch2D::Sink {
public:
    // The image's batch is built with this sink, so each call is one flush of that batch and
    // batches counts them.
    void drawBatch(gr::Batch2D&) override { ++batches; }
    long batches = 0;
};

// Draws go through the renderer's 2D batch, as GL images do, minus the GL calls.
class BenchImage : public gr::Image {
public:
    // The batch gets a fixed 1024 x 768 screen, whatever size the context has.
    BenchImage() { batch.setScreenSize(1024, 768); }
    void drawMapped(gr::Context* context, float x, float y, float w, float h, const float uv[8]) override {
        ++draws;
        // Each BenchImage has its own batch, fed with the context's 2D state, so the quads never
        // reach a batch the context owns.
        batch.addImageQuad(*context->get2DState(), this, nullptr, x, y, w, h, uv);
    }
    // Region draws are counted but add nothing to the batch.
    void drawRegion(gr::Context*, float, float, int, int, int, int, float, float) override { ++draws; }
    void blt(int, int, const void*, int, int, int, int, gr::SurfaceFormat, const void*, gr::SurfaceFormat) override {}
    int width() const override { return 1024; }
    int height() const override { return 1024; }
    void format(gr::SurfaceFormat* f) const override { *f = gr::SurfaceFormat::SURFACE_A8B8G8R8; }
    gr::Texture* texture() const override { return m_texture.get(); }
    gr::Shader* shader() override { return nullptr; }
    lang::Ptr<BenchTexture> m_texture = new BenchTexture();
    long draws = 0;
    // The sink is declared before the batch, so it is built first and the pointer the batch takes
    // already refers to a constructed object; keep this order.
    CountingSink sink;
    gr::Batch2D batch{&sink};
};

class BenchContext : public gr::Context {
public:
    // Every name gives the same image, so the sheet and the font share one BenchImage and its
    // counters.
    lang::Ptr<gr::Image> loadImage(const lang::String&) override { return image; }
    void beginScene() override {}
    void endScene() override {}
    void present() override {}
    void clear(uint32_t, bool, bool, bool) override {}
    gr::RendererType rendererType() const override { return gr::RENDERER_GL2; }
    lang::Ptr<BenchImage> image = new BenchImage();

protected:
    std::vector<uint8_t> readBackBuffer(int*, int*) override { return {}; }
};

// Big-endian writer: i16(500) pushes 0x01 then 0xF4, keeping only the low 16 bits. i32 writes the
// two halves high first, utf writes a 16-bit length followed by the bytes with no terminator, and
// tag copies four characters raw.
struct Writer {
    std::vector<uint8_t> d;
    void i16(int v) {
        d.push_back(uint8_t(v >> 8));
        d.push_back(uint8_t(v));
    }
    void i32(uint32_t v) {
        i16(int(v >> 16));
        i16(int(v & 0xFFFF));
    }
    void utf(const std::string& s) {
        i16(int(s.size()));
        d.insert(d.end(), s.begin(), s.end());
    }
    void tag(const char* t) { d.insert(d.end(), t, t + 4); }
};

std::string writeContainer(const char* name, const char* chunk, const Writer& body) {
    Writer f;
    f.tag("TUV8");
    // The outer length covers the chunk tag and the chunk length (8 bytes) as well as the body.
    f.i32(uint32_t(body.d.size() + 8));
    f.tag(chunk);
    f.i32(uint32_t(body.d.size()));
    f.d.insert(f.d.end(), body.d.begin(), body.d.end());
    // A fixed file under /tmp, overwritten on every call.
    std::string path = std::string("/tmp/") + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.d.data()), std::streamsize(f.d.size()));
    return path;
}

// The image name, a count of 500, then per sprite its name and six values. Sprites sit on a
// 32-pixel grid of 32 per row, so sprite 33 gives 32, 32, 30, 30, 15, 15.
std::string sheetFile() {
    Writer b;
    b.i16(1);
    b.utf("atlas.png");
    b.i16(500);
    for (int i = 0; i < 500; ++i) {
        b.utf("sprite_" + std::to_string(i));
        for (int v : {i % 32 * 32, i / 32 * 32, 30, 30, 15, 15})
            b.i16(v);
    }
    return writeContainer("bench_game_sheet.dat", "SPRT", b);
}

std::string fontFile() {
    Writer b;
    b.i16(1);
    b.utf("font.png");
    b.i16(2);
    b.i16(1);
    b.i16(95);
    // One glyph record per character 32 to 126, 95 in all. 'A' (65) gives 65, 20, 96, 12, 20, 16.
    for (int c = 32; c < 127; ++c)
        for (int v : {c, (c % 16) * 20, (c / 16) * 24, 12, 20, 16})
            b.i16(v);
    return writeContainer("bench_game_font.fnt", "FONT", b);
}

void BM_LoadSheet500(benchmark::State& state) {
    BenchContext context;
    std::string path = sheetFile();
    for (auto _ : state) {
        lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(&context, path.c_str());
        // Each iteration loads and frees a whole sheet; looking up the last sprite keeps the
        // result in use.
        benchmark::DoNotOptimize(sheet->getSprite("sprite_499"));
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_LoadSheet500);

const char* const TEXT100 =
    "The quick brown fox jumps over the lazy dog, 0123456789! Pack my box with five dozen liquor jugs now";

void BM_DrawString100(benchmark::State& state) {
    BenchContext context;
    lang::Ptr<game::BitmapFont> font = new game::BitmapFont(&context, fontFile().c_str());
    lang::String text(TEXT100);
    // Done before the counters are sampled, so a first call's allocations are not charged to the
    // timed loop.
    font->drawString(&context, text, 10, 10, game::TOP, game::HCENTER); // warm the scratch pool
    long before = bench::allocations();
    long drawsBefore = context.image->draws;
    long batchesBefore = context.image->sink.batches;
    for (auto _ : state) {
        font->drawString(&context, text, 10, 10, game::TOP, game::HCENTER);
        // Flushing each iteration makes batches_per_string the number of device hand-offs one
        // string causes.
        context.image->batch.flush(); // one frame's worth: the string, then the device
    }
    long glyphs = context.image->draws - drawsBefore;
    state.counters["batches_per_string"] =
        double(context.image->sink.batches - batchesBefore) / double(state.iterations());
    // The divisor is kept at 1 or more, so a run that drew nothing does not divide by zero.
    state.counters["allocs_per_glyph"] = double(bench::allocations() - before) / double(glyphs ? glyphs : 1);
    state.SetItemsProcessed(glyphs);
}
BENCHMARK(BM_DrawString100);

void BM_StringWidth100(benchmark::State& state) {
    BenchContext context;
    lang::Ptr<game::BitmapFont> font = new game::BitmapFont(&context, fontFile().c_str());
    lang::String text(TEXT100);
    long before = bench::allocations();
    for (auto _ : state)
        benchmark::DoNotOptimize(font->stringWidth(text, 0, 1000));
    state.counters["allocs_per_call"] = double(bench::allocations() - before) / double(state.iterations());
    // Each call counts as 100 characters.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_StringWidth100);

} // namespace
