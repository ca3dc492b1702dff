// The real game object on a fake host that records what the drawing passes
// draw: a sprite sheet of known sprites is loaded, objects.world is ready and
// the helpers below turn recorded draws into window pixels.
#pragma once

#include "support/gamelayer/FakeHost.h"
#include "support/gr/RecordingContext.h"

#include "support/game/GameTestSupport.h"
#include "gamelayer/app/GameLua.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace drawing_test {

using gr_test::ImageDraw;
using gr_test::ImageRect;
using gr_test::PrimitiveDraw;
using gr_test::RecordingContext;
using gr_test::RecordingShader;
using gr_test::RectFill;

struct SpriteSpec {
    const char* name;
    int x, y, w, h, pivotX, pivotY;
};

// In art/sheet.dat (a 256 x 256 image).
inline const SpriteSpec SHEET[] = {
    {"tile", 0, 0, 100, 50, 0, 50},         {"deco", 100, 0, 20, 20, 10, 10},
    {"block", 0, 64, 40, 20, 20, 10},       {"ball", 40, 64, 16, 16, 8, 8},
    {"TRAIL_WHITE_1", 0, 100, 4, 4, 2, 2},  {"TRAIL_WHITE_2", 4, 100, 6, 6, 3, 3},
    {"TRAIL_WHITE_3", 10, 100, 8, 8, 4, 4}, {"BIRD_SPECIAL", 20, 100, 10, 10, 5, 5},
    {"front", 0, 150, 128, 32, 0, 8},
};

inline void writeSheet(const std::string& path) {
    game_test::Bytes sprites;
    sprites.i16(1).utf("sheet.png").i16(static_cast<int>(sizeof SHEET / sizeof SHEET[0]));
    for (const SpriteSpec& s : SHEET)
        sprites.utf(s.name).i16(s.x).i16(s.y).i16(s.w).i16(s.h).i16(s.pivotX).i16(s.pivotY);
    game_test::Bytes sheet;
    sheet.chunk("SPRT", sprites);
    game_test::writeFile(path, sheet.container().data);
}

// "house": the tile at the origin and the deco 30 to the right, 10 up.
inline void writeComposites(const std::string& path) {
    game_test::Bytes composites;
    composites.i16(1).i16(1).utf("house").i16(2).utf("tile").i16(0).i16(0).utf("deco").i16(30).i16(-10);
    game_test::Bytes set;
    set.chunk("COMP", composites);
    game_test::writeFile(path, set.container().data);
}

// Where a draw's top-left corner lands in the window, for draws without rotation.
inline float screenX(const ImageDraw& d) { return (d.x + d.state.translation[0]) * d.state.scale[0]; }
inline float screenY(const ImageDraw& d) { return (d.y + d.state.translation[1]) * d.state.scale[1]; }

class DrawingTest : public ::testing::Test {
protected:
    gamelayer_test::TempGame game{""};
    RecordingContext context;
    std::unique_ptr<GameApp> app;
    GameLua* lua = nullptr;

    void SetUp() override {
        writeSheet(game.folder + "/art/sheet.dat");
        writeComposites(game.folder + "/art/houses.dat");
        app = game.start(&context);
        lua = app->gameLua();
        run("res.createSpriteSheet('art/sheet.dat') res.createCompoSpriteSet('art/houses.dat') "
            "objects.world = {} objects.joints = {} deadBlocks = {} function removeBlocks() end");
        context.forget();
    }

    void run(const std::string& statements) { gamelayer_test::execute(*app, statements); }
    std::string eval(const std::string& expression) { return gamelayer_test::evaluate(*app, expression); }
    // The message of the error the statements raise, or "(no error)".
    std::string error(const std::string& statements) {
        try {
            run(statements);
        } catch (const lang::Throwable& e) {
            return e.getMessage().c_str();
        }
        return "(no error)";
    }
    // Draws of one sprite of the sheet, in order.
    std::vector<ImageDraw> drawsOf(const char* sprite) const {
        const SpriteSpec* region = nullptr;
        for (const SpriteSpec& s : SHEET)
            if (std::string(s.name) == sprite)
                region = &s;
        std::vector<ImageDraw> found;
        for (const ImageDraw& d : context.draws)
            if (region && d.uv[0] * 256 == region->x && d.uv[1] * 256 == region->y &&
                d.uv[2] * 256 == region->x + region->w)
                found.push_back(d);
        return found;
    }
};

} // namespace drawing_test
