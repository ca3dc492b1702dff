// The script functions of the world objects, in the order of the script API.
#pragma once

#include "lua/LuaFunctions.h"

class WorldObjects;

extern const lua::FunctionList<WorldObjects> WORLD_OBJECT_FUNCTIONS;
