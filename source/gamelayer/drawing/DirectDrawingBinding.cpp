// setRenderState reads a variable argument list: (tx, ty [, sx, sy [, angle
// [, px, py]]]); each complete group sets its part of the 2D state.
#include "gamelayer/ScriptApi.h"

#include "gamelayer/drawing/DirectDrawing.h"
#include "lua/LuaState.h"

namespace {

// Numbers are read strictly and in order, as every converted argument is: a
// numeric string is refused with the binding's type-check message, before
// any part of the state changes.
int setRenderState(DirectDrawing& drawing, lua::LuaState* state) {
    // Only complete groups are read; a lone trailing argument is ignored.
    const int given = state->top();
    const int count = given >= 7 ? 7 : given >= 5 ? 5 : given >= 4 ? 4 : given >= 2 ? 2 : 0;
    float v[7] = {};
    for (int i = 0; i < count; ++i)
        v[i] = state->toNumber(i + 1);
    if (count >= 2)
        drawing.setTranslation(v[0], v[1]);
    if (count >= 4)
        drawing.setScale(v[2], v[3]);
    if (count >= 5)
        drawing.setRotation(v[4]);
    if (count >= 7)
        drawing.setPivot(v[5], v[6]);
    return 0;
}

const lua::Function<DirectDrawing> FUNCTIONS[] = {
    {"drawRect", lua::bind<&DirectDrawing::drawRect>},
    {"setRenderState", lua::bind<&setRenderState>},
    {"drawLine2D", lua::bind<&DirectDrawing::drawLine2D>},
};

} // namespace

const lua::FunctionList<DirectDrawing> DRAWING_FUNCTIONS(FUNCTIONS);
