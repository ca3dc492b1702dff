// The script functions of the game particles: addParticles on the `particles`
// object, and the game object's particle functions, each in the order of the
// script API.
#pragma once

#include "lua/LuaFunctions.h"

class Particles;

extern const lua::FunctionList<Particles> PARTICLES_OBJECT_FUNCTIONS;
extern const lua::FunctionList<Particles> PARTICLE_FUNCTIONS;
