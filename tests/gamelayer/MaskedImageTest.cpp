// The masked-image batch on its own, on the recording context: where its
// corners land under a turned state, which quads it culls at each edge of the
// screen, its mask coordinates for an image smaller than its texture, the
// fade it hands the effect, and an effect that cannot be made.
#include "support/gr/RecordingContext.h"

#include "game/Sprite.h"
#include "game/SpriteSheet.h"
#include "gamelayer/drawing/MaskedImage.h"
#include "gr/Batch2D.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gr_test::RecordingContext;
using gr_test::RecordingImage;
using gr_test::RecordingShader;

// Keeps the positions of the last batch it was handed.
class KeepingSink : public gr::Batch2D::Sink {
public:
    void drawBatch(gr::Batch2D& batch) override {
        positions.assign(batch.positions(), batch.positions() + batch.vertexCount() * 3);
    }
    std::vector<float> positions;
};

class MaskedImageTest : public ::testing::Test {
protected:
    RecordingContext context; // 640 x 480
    std::vector<gr_test::ImageDraw> draws;
    // The sheet is 256 x 256; the object's texture 100 x 50 in a 128 x 64 texture.
    lang::Ptr<RecordingImage> sheetImage = new RecordingImage(&draws, &context, 256, 256);
    lang::Ptr<RecordingImage> texture = new RecordingImage(&draws, &context, 100, 50);
    lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(sheetImage.get());
    // 40 x 20 at (0, 64) of the sheet, pivot at its centre.
    lang::Ptr<game::Sprite> block = new game::Sprite(sheet.get(), sheetImage.get(), 0, 64, 40, 20, 20, 10);

    // The 2D state the game pass sets for a masked object.
    void objectState(float angle) {
        gr::DrawState2D* s = context.get2DState();
        s->translation[0] = -30;
        s->translation[1] = -12;
        s->scale[0] = s->scale[1] = 1.5f;
        s->pivot[0] = 20;
        s->pivot[1] = 10;
        s->setRotation(angle);
    }
};

TEST_F(MaskedImageTest, TurnedCornersLandWhereThePlainSpriteDoes) {
    for (float angle : {0.0f, 0.7f, 1.5707964f, -2.5f}) {
        SCOPED_TRACE(angle);
        objectState(angle);
        MaskedImage masked(&context);
        masked.addSprite(*block, 200, 150, texture.get());
        ASSERT_EQ(1, masked.quadCount());

        KeepingSink sink;
        gr::Batch2D batch(&sink);
        batch.setScreenSize(640, 480);
        const float uv[8] = {};
        batch.addImageQuad(*context.get2DState(), sheetImage.get(), nullptr, 200 - 20, 150 - 10, 40, 20, uv);
        batch.flush();
        ASSERT_EQ(12u, sink.positions.size());
        // Entries 0, 1, 2 and 5 are the top-left, top-right, bottom-left and
        // bottom-right corners; the batch keeps them in that order.
        const int entries[4] = {0, 1, 2, 5};
        for (int corner = 0; corner < 4; ++corner) {
            const math::float4& p = masked.positions()[entries[corner]];
            EXPECT_NEAR(sink.positions[size_t(corner) * 3], p.x, 1e-5f) << "corner " << corner;
            EXPECT_NEAR(sink.positions[size_t(corner) * 3 + 1], p.y, 1e-5f) << "corner " << corner;
        }
    }
}

TEST_F(MaskedImageTest, OnlyQuadsWhollyOffTheScreenAreCulled) {
    // Unturned, scale 1: the block's top-left corner is at (x - 20, y - 10).
    const struct {
        const char* where;
        float x, y;
        bool added;
    } cases[] = {
        {"left edge", 0, 240, true},        {"off the left", -20.5f, 240, false},
        {"right edge", 659, 240, true},     {"off the right", 660.5f, 240, false},
        {"top edge", 320, 0, true},         {"off the top", 320, -10.5f, false},
        {"bottom edge", 320, 489, true},    {"off the bottom", 320, 490.5f, false},
        {"over the corner", 655, -5, true}, {"off beyond the corner", 700, -40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        gr::DrawState2D unturned;
        context.set2DState(&unturned);
        context.get2DState()->pivot[0] = 20;
        context.get2DState()->pivot[1] = 10;
        MaskedImage masked(&context);
        masked.addSprite(*block, c.x, c.y, texture.get());
        EXPECT_EQ(c.added ? 1 : 0, masked.quadCount());
    }
}

TEST_F(MaskedImageTest, MaskFollowsTheWorldAcrossAnImageSmallerThanItsTexture) {
    objectState(0);
    MaskedImage masked(&context);
    masked.addSprite(*block, 120, 60, texture.get());
    // The 100 x 50 image fills 100/128 and 50/64 of its texture: u = world x
    // x 128 / 100², v = world y x 64 / 50². Camera and zoom do not enter.
    const math::float4& topLeft = masked.maskCoordinates()[0];
    const math::float4& bottomRight = masked.maskCoordinates()[5];
    EXPECT_FLOAT_EQ(100 * 128.0f / 10000, topLeft.x);
    EXPECT_FLOAT_EQ(50 * 64.0f / 2500, topLeft.y);
    EXPECT_FLOAT_EQ(140 * 128.0f / 10000, bottomRight.x);
    EXPECT_FLOAT_EQ(70 * 64.0f / 2500, bottomRight.y);
}

TEST_F(MaskedImageTest, TheFadeAndBothTexturesReachTheEffect) {
    objectState(0);
    context.get2DState()->alphaFactor = 0.25f;
    MaskedImage masked(&context);
    masked.addSprite(*block, 200, 150, texture.get());
    masked.flush();
    ASSERT_EQ(1u, context.primitives.size());
    const auto* shader = static_cast<const RecordingShader*>(context.primitives[0].shader);
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ(0.25f, shader->floats.at("ALPHA_FACTOR"));
    EXPECT_EQ(texture->texture(), shader->textures.at("BASEMAP"));
    EXPECT_EQ(sheetImage->texture(), shader->textures.at("BASEMAP1"));
}

// A renderer that has the effect but fails to load it: the first draw of a
// textured object says so, instead of the objects silently missing.
TEST_F(MaskedImageTest, AnEffectThatFailsToLoadFailsTheDraw) {
    class FailingContext : public RecordingContext {
    protected:
        lang::Ptr<gr::Shader> loadShader(const lang::String&, const lang::String&, int) override {
            throw lang::GraphicsException("Failed to compile 2d-sprite-masked.fsh");
        }
    } failing;
    failing.setShaderPath("data/shaders/");
    MaskedImage masked(&failing);
    masked.flush(); // nothing to draw, nothing to say
    masked.addSprite(*block, 200, 150, texture.get());
    try {
        masked.flush();
        FAIL() << "no exception";
    } catch (const lang::Exception& e) {
        EXPECT_EQ(lang::String("Masked images cannot be drawn: effect 2d-sprite-alpha-masked: Failed to compile "
                               "2d-sprite-masked.fsh"),
                  e.getMessage());
    }
    EXPECT_TRUE(masked.empty());
    EXPECT_TRUE(failing.primitives.empty());
}

} // namespace
