// The script functions of the theme, in the order of the script API.
#pragma once

#include "lua/LuaFunctions.h"

class Themes;

extern const lua::FunctionList<Themes> THEME_FUNCTIONS;
