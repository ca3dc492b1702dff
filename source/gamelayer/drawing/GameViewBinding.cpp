/*
 * Names the script functions that set the shared GameView; each keeps its method name except
 * enableInGameParticles, which the scripts reach as enableInGameParticlesNative.
 */
#include "gamelayer/ScriptApi.h"

#include "gamelayer/drawing/GameView.h"

namespace {

const lua::Function<GameView> FUNCTIONS[] = {
    {"setPhysicsSimulationScale", lua::bind<&GameView::setPhysicsSimulationScale>},
    {"setTopLeft", lua::bind<&GameView::setTopLeft>},
    {"setMaxWorldScale", lua::bind<&GameView::setMaxWorldScale>},
    {"setWorldScale", lua::bind<&GameView::setWorldScale>},
    {"enableInGameParticlesNative", lua::bind<&GameView::enableInGameParticles>},
    {"setLevelLimits", lua::bind<&GameView::setLevelLimits>},
};

} // namespace

const lua::FunctionList<GameView> VIEW_FUNCTIONS(FUNCTIONS);
