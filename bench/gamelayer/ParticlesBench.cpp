// The game particles at their limit: 125 live particles updated and drawn in
// one frame, on our CPU path into a context without a device (sprites reach
// the image's draw call, which only counts), and addParticles of a cached
// effect against the first call of an effect, which reads its Lua table.
//
// allocs/frame counts every operator new inside the timed frames; draws/frame
// the sprites that reached the image.
#include "AllocationCounter.h"
#include "game/Sprite.h"
#include "game/SpriteProvider.h"
#include "gamelayer/drawing/GameView.h"
#include "gamelayer/drawing/Particles.h"
#include "gamelayer/physics/WorldObjects.h"
#include "gr/Context.h"
#include "gr/Image.h"
#include "io/ByteArrayInputStream.h"
#include "lua/LuaObject.h"
#include "lua/LuaState.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr float FRAME = 1.0f / 60.0f;

class CountingImage : public gr::Image {
public:
    void drawMapped(gr::Context*, float, float, float, float, const float*) override { ++draws; }
    void drawRegion(gr::Context*, float, float, int, int, int, int, float, float) override { ++draws; }
    void blt(int, int, const void*, int, int, int, int, gr::SurfaceFormat, const void*, gr::SurfaceFormat) override {}
    int width() const override { return 256; }
    int height() const override { return 256; }
    void format(gr::SurfaceFormat* f) const override { *f = gr::SurfaceFormat::SURFACE_A8B8G8R8; }
    gr::Texture* texture() const override { return nullptr; }
    gr::Shader* shader() override { return nullptr; }

    long draws = 0;
};

class NullContext : public gr::Context {
public:
    NullContext() { setSize(1024, 768); }
    void beginScene() override {}
    void endScene() override {}
    void clear(uint32_t, bool, bool, bool) override {}
    void present() override {}
    gr::RendererType rendererType() const override { return gr::RENDERER_GL1; }

protected:
    std::vector<uint8_t> readBackBuffer(int* w, int* h) override {
        *w = *h = 0;
        return {};
    }
};

class Sprites : public game::SpriteProvider {
public:
    explicit Sprites(gr::Image* image) {
        const char* names[] = {"chip1", "chip2", "chip3", "chip4"};
        for (int i = 0; i < 4; ++i)
            m_sprites[names[i]] = new game::Sprite(nullptr, image, int16_t(i * 16), 0, 16, 16, 8, 8);
    }
    game::Sprite* getSprite(const lang::String& name) override {
        auto it = m_sprites.find(name.c_str());
        return it == m_sprites.end() ? nullptr : it->second.get();
    }

private:
    std::map<std::string, lang::Ptr<game::Sprite>> m_sprites;
};

// Effects as a definition file gives them: spinning chips that step through
// four sprites over their life, long-lived or short-lived.
const char* const EFFECTS = R"(
particleTable = { particles = {
    chips = { sprites = { "chip1", "chip2", "chip3", "chip4" }, animation = "lifeTime", lifeTime = 1e7,
              minVel = 5, maxVel = 20, minAngleEmitter = 180, maxAngleEmitter = 360, minAngleVel = -3,
              maxAngleVel = 3, minScaleBegin = 0.8, maxScaleBegin = 1.2, minScaleEnd = 0.2, maxScaleEnd = 0.4 },
    sparks = { sprites = { "chip1", "chip2" }, lifeTime = 0.5, minVel = 50, maxVel = 150, gravityY = 200,
               minAngleEmitter = 180, maxAngleEmitter = 360, minScaleBegin = 1, maxScaleBegin = 1,
               minScaleEnd = 0, maxScaleEnd = 0 },
} }
)";

// A game object with only what the particles read: particleTable and a view.
struct Game {
    lua::LuaState state;
    lua::LuaObject host{&state};
    lua::LuaTable objects{&state};
    WorldObjects world{&state, objects};
    GameView view{world, nullptr};
    NullContext context;
    lang::Ptr<CountingImage> image = new CountingImage();
    Sprites sprites{image.get()};
    std::unique_ptr<Particles> particles;

    Game() {
        run(EFFECTS);
        renew();
        view.setTopLeft(-400, -600);
        view.setWorldScale(0.8f);
    }
    void renew() {
        particles.reset();
        particles = std::make_unique<Particles>(host, view, &context, &sprites);
    }
    void run(const std::string& text) {
        io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
        state.runChunk(&in, "bench", &host);
    }
};

// One frame of a full list: every particle aged, moved, turned, rescaled
// and drawn.
void BM_Update125AndDraw(benchmark::State& state) {
    Game game;
    const lang::String chips("chips");
    std::srand(1);
    while (game.particles->liveParticles().size() < Particles::MAX_LIVE)
        game.particles->addParticles(chips, 10, 0, -300, 400, 200, 0);
    // Later frames must not read the table: take it away.
    game.run("particleTable = nil");
    long frames = 0;
    long before = bench::allocations();
    long drawsBefore = game.image->draws;
    for (auto _ : state) {
        game.particles->update(FRAME, Particles::IN_GAME);
        game.particles->drawInGame();
        ++frames;
    }
    state.counters["live"] = game.particles->liveParticles().size();
    state.counters["allocs/frame"] = double(bench::allocations() - before) / double(frames);
    state.counters["draws/frame"] = double(game.image->draws - drawsBefore) / double(frames);
}
BENCHMARK(BM_Update125AndDraw)->Unit(benchmark::kMicrosecond);

// The list kept at its limit by short-lived particles: each frame emits the
// ones that died (from the cached effect), then updates and draws.
void BM_ChurnAt125(benchmark::State& state) {
    Game game;
    const lang::String sparks("sparks");
    std::srand(2);
    game.particles->addParticles(sparks, 1, 0, -300, 400, 200, 0);
    game.run("particleTable = nil");
    long frames = 0;
    long emitted = 0;
    long before = bench::allocations();
    for (auto _ : state) {
        int missing = Particles::MAX_LIVE - game.particles->liveParticles().size();
        // One at a time: a large request would be halved past 40.
        for (int i = 0; i < missing; ++i)
            game.particles->addParticles(sparks, 1, 0, -300, 400, 200, 0);
        emitted += missing;
        game.particles->update(FRAME, Particles::IN_GAME);
        game.particles->drawInGame();
        ++frames;
    }
    state.counters["emitted/frame"] = double(emitted) / double(frames);
    state.counters["allocs/frame"] = double(bench::allocations() - before) / double(frames);
}
BENCHMARK(BM_ChurnAt125)->Unit(benchmark::kMicrosecond);

// addParticles of one particle of an effect already cached.
void BM_AddParticlesCached(benchmark::State& state) {
    Game game;
    const lang::String sparks("sparks");
    game.particles->addParticles(sparks, 1, 0, -300, 400, 200, 0);
    game.run("particleTable = nil");
    long calls = 0;
    long before = bench::allocations();
    for (auto _ : state) {
        game.particles->addParticles(sparks, 1, 0, -300, 400, 200, 0);
        ++calls;
        if (game.particles->liveParticles().size() == Particles::MAX_LIVE) {
            state.PauseTiming();
            game.particles->clear();
            state.ResumeTiming();
        }
    }
    state.counters["allocs/call"] = double(bench::allocations() - before) / double(calls);
}
BENCHMARK(BM_AddParticlesCached);

// The first addParticles of an effect: the definition is read from its Lua
// table (about twenty keys and the sprite list) and cached.
void BM_AddParticlesFirstCall(benchmark::State& state) {
    Game game;
    const int EFFECTS = 1000;
    std::string script =
        "local p = particleTable.particles for i = 1, " + std::to_string(EFFECTS) + " do p['e' .. i] = p.sparks end";
    game.run(script);
    std::vector<lang::String> names;
    for (int i = 1; i <= EFFECTS; ++i)
        names.push_back(lang::String(("e" + std::to_string(i)).c_str()));
    int next = 0;
    for (auto _ : state) {
        if (next == EFFECTS) {
            state.PauseTiming();
            game.renew();
            next = 0;
            state.ResumeTiming();
        }
        game.particles->addParticles(names[next++], 1, 0, -300, 400, 200, 0);
        if (game.particles->liveParticles().size() == Particles::MAX_LIVE) {
            state.PauseTiming();
            game.particles->clear();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_AddParticlesFirstCall);

} // namespace
