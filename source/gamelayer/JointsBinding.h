// The script functions of the joints, in the order of the script API.
#pragma once

#include "lua/LuaFunctions.h"

class Joints;

extern const lua::FunctionList<Joints> JOINT_FUNCTIONS;
