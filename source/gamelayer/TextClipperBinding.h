// The script function of text clipping.
#pragma once

#include "lua/LuaFunctions.h"

class TextClipper;

extern const lua::FunctionList<TextClipper> TEXT_CLIPPER_FUNCTIONS;
