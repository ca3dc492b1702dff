// The CPU cost of our own 2D path: transforming rotated sprites and collecting
// them into batches, then copying each batch once as the renderer's upload
// does. No OpenGL call is made.
#include "gr/Batch2D.h"
#include "gr/Image.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

class NullImage : public gr::Image {
public:
    void drawMapped(gr::Context*, float, float, float, float, const float[8]) override {}
    void drawRegion(gr::Context*, float, float, int, int, int, int, float, float) override {}
    void blt(int, int, const void*, int, int, int, int, gr::SurfaceFormat, const void*, gr::SurfaceFormat) override {}
    int width() const override { return 32; }
    int height() const override { return 32; }
    void format(gr::SurfaceFormat* f) const override { *f = gr::SurfaceFormat::SURFACE_A8B8G8R8; }
    gr::Texture* texture() const override { return nullptr; }
    gr::Shader* shader() override { return nullptr; }
};

// Copies each batch into one block, as the renderer's upload into its
// streamed vertex buffer does: positions, then texture coordinates.
class CopySink : public gr::Batch2D::Sink {
public:
    void drawBatch(gr::Batch2D& b) override {
        const size_t n = size_t(b.vertexCount());
        if (block.size() < n * 5)
            block.resize(n * 5);
        std::memcpy(block.data(), b.positions(), n * 3 * sizeof(float));
        std::memcpy(block.data() + n * 3, b.textureCoordinates(), n * 2 * sizeof(float));
        ++batches;
    }
    std::vector<float> block;
    int batches = 0;
};

// Frames of 32 x 32 sprites spread over a band `spread` pixels wide from
// `left` (the screen is 1024 wide), turned about their centres; with
// turnEach every sprite is turned a little further than the last, which
// costs a sine and cosine per sprite that a game computes once per object.
void drawSprites(benchmark::State& state, bool turnEach, int spread, float left) {
    const int sprites = static_cast<int>(state.range(0));
    CopySink sink;
    gr::Batch2D batch(&sink);
    batch.setScreenSize(1024, 768);
    lang::Ptr<NullImage> image = new NullImage();
    const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    gr::DrawState2D s;
    s.pivot[0] = 16;
    s.pivot[1] = 16;
    s.setRotation(0.3f);
    float angle = 0;
    for (auto _ : state) {
        for (int i = 0; i < sprites; ++i) {
            if (turnEach)
                s.setRotation(angle + i * 0.001f);
            batch.addImageQuad(s, image.get(), nullptr, float((i * 37) % spread) + left, float((i * 53) % 740), 32, 32,
                               uv);
        }
        batch.flush();
        angle += 0.01f;
    }
    state.SetItemsProcessed(state.iterations() * sprites);
    state.counters["batches/frame"] = double(sink.batches) / double(state.iterations());
}

void BM_RotatedSpritesBatch(benchmark::State& state) { drawSprites(state, true, 1000, 0); }
BENCHMARK(BM_RotatedSpritesBatch)->Arg(1000)->Arg(5000)->Arg(20000);

void BM_RotatedSpritesBatchFixedAngle(benchmark::State& state) { drawSprites(state, false, 1000, 0); }
BENCHMARK(BM_RotatedSpritesBatchFixedAngle)->Arg(20000);

// A level wider than the screen: about half the sprites lie off it and are
// dropped before their corners are worked out.
void BM_RotatedSpritesHalfOffScreen(benchmark::State& state) { drawSprites(state, false, 2048, -512); }
BENCHMARK(BM_RotatedSpritesHalfOffScreen)->Arg(20000);

} // namespace
