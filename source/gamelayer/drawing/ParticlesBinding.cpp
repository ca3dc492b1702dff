// Every particle function takes typed arguments; addParticles is called with
// a dot (particles.addParticles(...)), so its arguments start at position 1.
#include "gamelayer/ScriptApi.h"

#include "gamelayer/drawing/Particles.h"

namespace {

const lua::Function<Particles> OBJECT[] = {
    {"addParticles", lua::bind<&Particles::addParticles>},
};

const lua::Function<Particles> GAME[] = {
    {"drawParticlesNative", lua::bind<&Particles::drawInGameWhenEnabled>},
    {"drawMenuParticlesNative", lua::bind<&Particles::drawMenu>},
    {"updateMenuParticlesNative", lua::bind<&Particles::updateMenu>},
    {"setMenuParticlesScale", lua::bind<&Particles::setMenuScale>},
    {"clearParticlesNative", lua::bind<&Particles::clear>},
};

} // namespace

const lua::FunctionList<Particles> PARTICLES_OBJECT_FUNCTIONS(OBJECT);
const lua::FunctionList<Particles> PARTICLE_FUNCTIONS(GAME);
