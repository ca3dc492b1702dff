// The script functions of the game object itself and of the services the
// desktop does not have, in the order of the script API.
#pragma once

#include "lua/LuaFunctions.h"

class GameLua;
class ServiceStubs;

extern const lua::FunctionList<GameLua> GAME_HOST_FUNCTIONS;
extern const lua::FunctionList<ServiceStubs> SERVICE_FUNCTIONS;
