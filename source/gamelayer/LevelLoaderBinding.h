// The script functions of level loading and saving, in the order of the script API.
#pragma once

#include "lua/LuaFunctions.h"

class LevelLoader;

extern const lua::FunctionList<LevelLoader> LEVEL_FUNCTIONS;
