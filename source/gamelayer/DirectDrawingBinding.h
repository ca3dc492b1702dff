// The script functions of direct drawing, in the order of the script API.
#pragma once

#include "lua/LuaFunctions.h"

class DirectDrawing;

extern const lua::FunctionList<DirectDrawing> DRAWING_FUNCTIONS;
