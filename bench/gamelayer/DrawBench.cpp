// The game pass (drawGameNative) for a level of 300 objects in 8 z orders, 4
// of them textured (drawn through the masked-image batch), with a launch
// trail under the birds:
//   bench_drawgame_batch   our CPU work alone: the pass, the 2D batch and the
//                          masked primitives, into a context that sends
//                          nothing to a device;
//   bench_drawgame_gl      whole frames on the OpenGL 2.0 renderer (clear,
//                          the pass, present); run under Xvfb:
//     LIBGL_ALWAYS_SOFTWARE=1 TVH_SOURCE_DIR=<source> xvfb-run -a -s "-screen 0 1024x768x24" bench_gamelayer_draw
// allocs/frame counts every operator new inside the timed frames.
#include "AllocationCounter.h"
#include "BenchGame.h"
#include "support/gr/FakeShader.h"

#include "gamelayer/drawing/GameDrawing.h"
#include "gr/Batch2D.h"
#include "gr/DIPrimitive.h"
#include "gr/Image.h"
#include "gr/Texture.h"
#include "gr/CreateContext.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Every script function is empty, so frames cost only the host and the drawing pass; the level
// itself comes from prepare.
const char* const GAMELOGIC = "function updateValues() end function createStartUpAssets() end "
                              "function update(dt, dt2) end function draw() end "
                              "function gameResumed() end function gamePaused() end";

// 300 objects over a 1024 x 640 window: z orders 0 to 7, the even ones
// textured; a bird in each tenth place (bullets, so the trail is drawn
// under the first of them); a trail of 40 dots and 3 puffs.
const char* const LEVEL = R"(
objects.world = {} objects.joints = {} deadBlocks = {}
for i = 0, 299 do
    local z = i % 8
    local x, y = 1 + (i % 25) * 2, 2 + _G.math.floor(i / 25) * 2.5
    local name = "o" .. i
    if i % 10 == 9 then
        createCircle(name, "ball", x, y, 0.4, 0, 0.5, 0, true, true, z)
    else
        createBox(name, "block", x, y, 2, 1, 0, 0.5, 0, true, false, z)
        if z % 2 == 0 then setTexture(name, "sheet") end
    end
end
startNewTrajectory()
for i = 1, 40 do addToTrajectory(1, i * 25, 300 - i * 3) end
for i = 1, 3 do addPuffToTrajectory(1, i * 300, 200) end
setTopLeft(0, 0) setWorldScale(1)
)";

// "block" 40 x 20 and "ball" 16 x 16 and the trail sprites in a 256 x 256
// image; the sheet file in the engine's container form.
void writeSheet(const std::string& path, const char* imageName) {
    // Rectangles within the 256 x 256 image, in pixels.
    struct Sprite {
        const char* name;
        int x, y, w, h;
    } sprites[] = {{"block", 0, 0, 40, 20},        {"ball", 40, 0, 16, 16},         {"TRAIL_WHITE_1", 0, 32, 6, 6},
                   {"TRAIL_WHITE_2", 8, 32, 6, 6}, {"TRAIL_WHITE_3", 16, 32, 6, 6}, {"BIRD_SPECIAL", 24, 32, 8, 8}};
    std::string body;
    // Big-endian: high byte first. utf writes a 16-bit length and then the bytes, with no
    // terminator.
    auto i16 = [&body](int v) {
        body += char((v >> 8) & 255);
        body += char(v & 255);
    };
    auto utf = [&](const std::string& s) {
        i16(int(s.size()));
        body += s;
    };
    i16(1);
    utf(imageName);
    // The count comes from the array, so adding a sprite needs no other change.
    i16(int(sizeof sprites / sizeof sprites[0]));
    for (const Sprite& s : sprites) {
        utf(s.name);
        // x, y, width, height, then half the width and height; "block" writes 0, 0, 40, 20, 20,
        // 10.
        for (int v : {s.x, s.y, s.w, s.h, s.w / 2, s.h / 2})
            i16(v);
    }
    // Four bytes, highest first; only the low 32 bits of the size are kept.
    auto i32 = [](std::string& out, size_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char((v >> shift) & 255);
    };
    // The chunk is its tag, the body length and the body. The file is "TUV8", the chunk length
    // (body plus 8) and the chunk.
    std::string chunk = "SPRT";
    i32(chunk, body.size());
    chunk += body;
    std::string file = "TUV8";
    i32(file, chunk.size());
    file += chunk;
    // Writing a std::string with << sends every byte, zeros included.
    std::ofstream(path, std::ios::binary) << file;
}

// A 256 x 256 opaque grey TGA (uncompressed, 32 bits, top-left origin).
void writeImage(const std::string& path) {
    std::string header(18, '\0');
    header[2] = 2;
    header[12] = 0;
    header[13] = 1; // width 256
    header[14] = 0;
    header[15] = 1; // height 256
    header[16] = 32;
    header[17] = 0x28;
    // Four bytes per pixel, all the same value.
    std::string pixels(256 * 256 * 4, char(0xC0));
    std::ofstream(path, std::ios::binary) << header << pixels;
}

// ---- the CPU path: our batch, no device ----

class BatchTexture : public gr::Texture {
public:
    // The same 256 x 256 size as the image; uploads are ignored.
    int width() const override { return 256; }
    int height() const override { return 256; }
    void format(gr::SurfaceFormat* f) const override { *f = gr::SurfaceFormat::SURFACE_A8R8G8B8; }
    void blt(int, int, const void*, int, int, int, int, gr::SurfaceFormat, const void*, gr::SurfaceFormat) override {}
    const lang::String& name() const override { return m_name; }
    void setName(const lang::String& n) override { m_name = n; }

private:
    lang::String m_name;
};

class PassShader : public gr_test::FakeShader {
public:
    // Cloning gives a fresh PassShader, and begin always returns 1, so shader use by the pass runs
    // without a device.
    lang::Ptr<gr::Shader> clone() const override { return new PassShader(); }
    int begin() override { return 1; }
};

class NullPrimitive : public gr::DIPrimitive {
public:
    using DIPrimitive::DIPrimitive;
    // allocate still reserves the vertex and index storage for callers to fill; only render is
    // empty.
    void render() override {}
};

// The context is its own batch sink (privately), so everything the batch flushes arrives in
// drawBatch below. The sink base is built before m_batch takes its pointer.
class BatchContext : public gr::Context, private gr::Batch2D::Sink {
public:
    BatchContext() : m_batch(this) {
        setSize(1024, 640);
        m_batch.setScreenSize(1024, 640);
    }
    // Defined after BatchImage, whose complete type it needs.
    lang::Ptr<gr::Image> loadImage(const lang::String&) override;
    lang::Ptr<gr::Primitive> createPrimitive(gr::PrimitiveType type, const gr::VertexFormat& format, int v, int i,
                                             int) override {
        // The last argument is ignored; the format and the vertex and index counts go to allocate.
        lang::Ptr<NullPrimitive> p = new NullPrimitive(type);
        p->allocate(format, v, i);
        return p;
    }
    void beginScene() override {}
    void endScene() override {}
    void clear(uint32_t, bool, bool, bool) override {}
    // Both present and flush2D flush the batch, so quads still pending reach drawBatch.
    void present() override { m_batch.flush(); }
    void flush2D() override { m_batch.flush(); }
    gr::RendererType rendererType() const override { return gr::RENDERER_GL2; }

    gr::Batch2D& batch() { return m_batch; }
    // Public so the benchmark can zero them after its warm-up frame.
    long vertices = 0;
    long batches = 0;

protected:
    lang::Ptr<gr::Shader> loadShader(const lang::String&, const lang::String&, int) override {
        return new PassShader();
    }
    std::vector<uint8_t> readBackBuffer(int* w, int* h) override {
        *w = *h = 0;
        return {};
    }

private:
    gr::Batch2D m_batch;

    void drawBatch(gr::Batch2D& b) override {
        // vertexCount is read when the flush hands over the batch, so each batch adds its own
        // count once.
        vertices += b.vertexCount();
        ++batches;
    }
};

class BatchImage : public gr::Image {
public:
    explicit BatchImage(BatchContext* context) : m_context(context), m_texture(new BatchTexture()) {}
    void drawMapped(gr::Context*, float x, float y, float w, float h, const float uv[8]) override {
        // Quads from every BatchImage go into the one batch the context owns, not into a batch per
        // image.
        m_context->batch().addImageQuad(*m_context->get2DState(), this, nullptr, x, y, w, h, uv);
    }
    void drawRegion(gr::Context*, float, float, int, int, int, int, float, float) override {}
    void blt(int, int, const void*, int, int, int, int, gr::SurfaceFormat, const void*, gr::SurfaceFormat) override {}
    int width() const override { return 256; }
    int height() const override { return 256; }
    void format(gr::SurfaceFormat* f) const override { *f = gr::SurfaceFormat::SURFACE_A8R8G8B8; }
    gr::Texture* texture() const override { return m_texture.get(); }
    gr::Shader* shader() override { return nullptr; }

private:
    BatchContext* m_context;
    lang::Ptr<BatchTexture> m_texture;
};

// Each load makes a new image with its own texture, unlike a context that hands out one shared
// image.
lang::Ptr<gr::Image> BatchContext::loadImage(const lang::String&) { return new BatchImage(this); }

// The sheet file goes into the game folder before the script loads it, and the level runs after
// that, since its setTexture calls name "sheet".
void prepare(benchgame::Game& game, const char* imageName) {
    writeSheet(game.folder + "/sheet.dat", imageName);
    game.run("res.createSpriteSheet('sheet.dat')");
    game.run(LEVEL);
}

void bench_drawgame_batch(benchmark::State& state) {
    // start() is not called here; the app is built below, with the batch context.
    benchgame::Game game(GAMELOGIC);
    BatchContext context;
    framework::StartupConfig config;
    // The data path ends in '/', so the folder's file names are appended directly.
    config.dataPath = (game.folder + "/").c_str();
    config.scriptPath = "scripts";
    game.app = std::make_unique<GameApp>(&game.os, &context, config);
    prepare(game, "sheet.tga");
    GameDrawing& drawing = game.app->gameLua()->gameDrawing();
    // One warm-up frame, drawn and flushed before anything is counted.
    drawing.drawGame();
    context.flush2D();
    long allocations = bench::allocations();
    // Zeroed after the warm-up, so the counters hold only the timed frames.
    context.vertices = context.batches = 0;
    for (auto _ : state) {
        drawing.drawGame();
        context.flush2D();
    }
    const double frames = double(state.iterations());
    state.counters["allocs/frame"] = double(bench::allocations() - allocations) / frames;
    state.counters["batches/frame"] = double(context.batches) / frames;
    state.counters["vertices/frame"] = double(context.vertices) / frames;
    // The application goes before the context it draws into.
    game.app.reset();
}
BENCHMARK(bench_drawgame_batch)->Unit(benchmark::kMicrosecond);

// ---- whole frames on the OpenGL 2.0 renderer ----

void bench_drawgame_gl(benchmark::State& state) {
    // Without SDL video the benchmark is skipped with SDL's message.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // Called before SDL_CreateWindow, so the attributes apply to the window's GL context.
    gr::setWindowAttributes();
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1024, 640, SDL_WINDOW_OPENGL);
    if (!window) {
        state.SkipWithError(SDL_GetError());
        SDL_Quit();
        return;
    }
    {
        // The inner scope ends the game and the context before the window is destroyed and SDL
        // quits.
        benchgame::Game game(GAMELOGIC);
        lang::Array<int> kinds;
        kinds.add(gr::RENDERER_GL2);
        // Only the OpenGL 2.0 kind is offered.
        lang::Ptr<gr::Context> context = gr::createContext(kinds, window, 0, false);
        const char* source = std::getenv("TVH_SOURCE_DIR");
        // The shaders come from TVH_SOURCE_DIR, or from the current directory if it is unset, and
        // are copied in before the app is built.
        std::filesystem::copy(std::string(source ? source : ".") + "/game/shaders", game.folder + "/shaders");
        // This context loads a real image, so the sheet's TGA must exist, unlike on the batch
        // path.
        writeImage(game.folder + "/sheet.tga");
        framework::StartupConfig config;
        config.dataPath = (game.folder + "/").c_str();
        config.scriptPath = "scripts";
        game.app = std::make_unique<GameApp>(&game.os, context.get(), config);
        prepare(game, "sheet.tga");
        GameDrawing& drawing = game.app->gameLua()->gameDrawing();
        // The first frame compiles the driver's programs and fills the pools.
        drawing.drawGame();
        context->present();
        // The first frame's stats are cleared, so the counts start with the timed frames.
        context->stats().reset();
        long allocations = 0;
        int drawCalls = 0;
        for (auto _ : state) {
            context->clear(0xFF000000);
            // Allocations are counted only around the pass and its flush, not around clear or
            // present.
            long before = bench::allocations();
            drawing.drawGame();
            context->flush2D();
            allocations += bench::allocations() - before;
            // Read before present and then reset, so each frame adds its own draw calls.
            drawCalls += context->stats().drawCalls;
            context->present();
            context->stats().reset();
        }
        const double frames = double(state.iterations());
        state.counters["allocs/frame"] = double(allocations) / frames;
        state.counters["drawCalls/frame"] = double(drawCalls) / frames;
        // kIsRate divides by the elapsed time, real time here through UseRealTime, giving frames
        // per second.
        state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
        // The context is declared after the game, so it would be destroyed first; resetting the
        // app here ends the app while its context is still alive.
        game.app.reset();
    }
    // Only after the inner scope has closed, with nothing left using the window.
    SDL_DestroyWindow(window);
    SDL_Quit();
}
BENCHMARK(bench_drawgame_gl)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
