// The script functions of the launch trails, in the order of the script API.
#pragma once

#include "lua/LuaFunctions.h"

class Trajectories;

extern const lua::FunctionList<Trajectories> TRAJECTORY_FUNCTIONS;
