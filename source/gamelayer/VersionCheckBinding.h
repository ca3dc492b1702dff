// The script functions of the version check, in the order of the script API.
#pragma once

#include "lua/LuaFunctions.h"

class VersionCheck;

extern const lua::FunctionList<VersionCheck> VERSION_FUNCTIONS;
