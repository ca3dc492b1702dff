// The script functions of the view state, in the order of the script API.
#pragma once

#include "lua/LuaFunctions.h"

class GameView;

extern const lua::FunctionList<GameView> VIEW_FUNCTIONS;
