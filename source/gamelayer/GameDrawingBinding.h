// The script functions of the game pass and the sprite-filled rectangles, in
// the order of the script API.
#pragma once

#include "lua/LuaFunctions.h"

class GameDrawing;

extern const lua::FunctionList<GameDrawing> GAME_DRAWING_FUNCTIONS;
