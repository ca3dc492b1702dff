// Particle system descriptions: parsing one from its property-set text, and
// a cached system handed out again (a clone sharing the description).
#include "gr/Context.h"
#include "gr/Texture.h"
#include "hgr/DefaultResourceManager.h"
#include "hgr/ParticleSystem.h"
#include "io/ByteArrayInputStream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Property-set text shared by both benchmarks: the first parses it straight from memory, and the
// second writes it to a temporary file so the resource manager loads it from disk.
const char* const SPARKS = R"(-- sparks from a grinding wheel
SystemMaxEmissions = 1
SystemRate = CONSTANT 1
SystemStopTime = CONSTANT 0
SystemLifetime = RANGE 1 2
EmissionMaxParticles = 64
EmissionRate = CONSTANT 10
EmissionStopTime = CONSTANT 0
EmissionLifetime = CONSTANT 0
EmissionPosition = BOX -1 -1 -1 1 1 1
ParticleLifetime = RANGE 0.5 1.5
ParticleStartVelocity = SPHERE 0 0 0 1 2
ParticleStartPosition = POINT 0 0 0
ParticleStartSize = CONSTANT 1
ParticleEndSize = CONSTANT 0
ParticleStartAlpha = CONSTANT 1
ParticleEndAlpha = CONSTANT 0
ParticleStartColor = POINT 1 1 1
ParticleEndColor = POINT 1 0.5 0
ParticleSpriteElasticity = CONSTANT 0
ParticleSpriteRotation = RANGE 0 6.28
ParticleSpriteStartRotationSpeed = CONSTANT 1
ParticleSpriteEndRotationSpeed = CONSTANT 0
Gravity = -9.8
Wind = 0.5 0 -1e-1
TextureFrameRate = 12
TextureFrames = 16
TextureName = spark.png
ShaderName = particles
TextureAnimation = LIFE
TextureView = WORLDUP
EmissionLimitKill = OLDEST
SystemLimitKill = NONE
ParticleUpdateAlways = no
ParticleUserNormal = 0 1 0
)";

// Texture with a fixed 4 x 4 size and A8B8G8R8 format that ignores blits and only stores its name,
// so what setName is given, name hands back.
class Texture : public gr::Texture {
public:
    int width() const override { return 4; }
    int height() const override { return 4; }
    void format(gr::SurfaceFormat* f) const override { *f = gr::SurfaceFormat::SURFACE_A8B8G8R8; }
    void blt(int, int, const void*, int, int, int, int, gr::SurfaceFormat, const void*, gr::SurfaceFormat) override {}
    const lang::String& name() const override { return m_name; }
    void setName(const lang::String& name) override { m_name = name; }

private:
    lang::String m_name;
};

// Textures without a device; no shader is loaded (the description names one
// that does not exist, which the manager passes on as null).
class NullContext : public gr::Context {
public:
    // Every load returns a new Texture whatever the name, so the description's texture resolves
    // with no image file on disk.
    lang::Ptr<gr::Texture> loadTexture(const lang::String&) override { return new Texture(); }
    lang::Ptr<gr::Shader> createShader(const lang::String&, int) override { return nullptr; }
    void beginScene() override {}
    void endScene() override {}
    void clear(uint32_t, bool, bool, bool) override {}
    void present() override {}
    gr::RendererType rendererType() const override { return gr::RENDERER_GL2; }

protected:
    // Reports a 0 x 0 back buffer with no bytes.
    std::vector<uint8_t> readBackBuffer(int* w, int* h) override {
        *w = *h = 0;
        return {};
    }
};

// Times parsing alone: each iteration builds a fresh stream over the same bytes and a fresh
// Description, so no parsed state carries from one iteration to the next.
void BM_ReadDescription(benchmark::State& state) {
    const std::string text = SPARKS;
    for (auto _ : state) {
        // The stream is rebuilt per iteration because loading reads it to its end.
        io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
        hgr::ParticleSystem::Description d;
        d.load(in, "sparks.prt");
        // Reading one parsed field keeps the load from being optimised away.
        benchmark::DoNotOptimize(d.textureFrames);
    }
}
BENCHMARK(BM_ReadDescription)->Unit(benchmark::kMicrosecond);

// Times a repeated getParticleSystem for a path the manager has already loaded.
void BM_CachedSystemClone(benchmark::State& state) {
    const char* path = "/tmp/tvh-bench-sparks.prt";
    // The temporary ofstream is destroyed at the end of this statement, which flushes and closes
    // the file before the manager opens it.
    std::ofstream(path) << SPARKS;
    lang::Ptr<NullContext> context = new NullContext();
    lang::Ptr<hgr::DefaultResourceManager> manager = new hgr::DefaultResourceManager(context.get());
    // This untimed first call does the load from disk, so the timed calls that follow start from
    // an already loaded path.
    manager->getParticleSystem(path, "", "");
    for (auto _ : state) {
        lang::Ptr<hgr::ParticleSystem> system = manager->getParticleSystem(path, "", "");
        benchmark::DoNotOptimize(system.get());
    }
    // Deletes the temporary file after the timed loop.
    std::remove(path);
}
BENCHMARK(BM_CachedSystemClone);

} // namespace
