/*
 * Names the script functions that reach GameDrawing; drawGame is reached as drawGameNative, the
 * other two under their method names.
 */
#include "gamelayer/ScriptApi.h"

#include "gamelayer/drawing/GameDrawing.h"

namespace {

const lua::Function<GameDrawing> FUNCTIONS[] = {
    {"drawTexturedRect", lua::bind<&GameDrawing::drawTexturedRect>},
    {"drawGameNative", lua::bind<&GameDrawing::drawGame>},
    {"drawCompoSprite", lua::bind<&GameDrawing::drawCompoSprite>},
};

} // namespace

const lua::FunctionList<GameDrawing> GAME_DRAWING_FUNCTIONS(FUNCTIONS);
