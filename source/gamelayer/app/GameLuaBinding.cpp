// The game object's own function tables, and the one place where every table
// of the script API is registered.
#include "gamelayer/ScriptApi.h"

#include "gamelayer/app/GameLua.h"
#include "gamelayer/app/ServiceStubs.h"
#include "lua/LuaState.h"

namespace {

// (path, target table, key)
int loadLuaFileToObject(GameLua& game, lua::LuaState* state) {
    lang::String path = state->toString(1);
    lua::LuaTable target = state->toTable(2);
    lang::String key = state->toString(3);
    game.loadScriptIntoObject(path, target, key);
    return 0;
}

const lua::Function<GameLua> HOST[] = {
    {"requestExit", lua::bind<&GameLua::requestExit>},
    {"print", lua::bind<&GameLua::print>},
    {"setBGColor", lua::bind<&GameLua::setBGColor>},
    {"captureMouse", lua::bind<&GameLua::captureMouse>},
    {"isMouseCaptured", lua::bind<&GameLua::isMouseCaptured>},
    {"setFullScreenMode", lua::bind<&GameLua::setFullScreenMode>},
    {"setResolution", lua::bind<&GameLua::setResolution>},
    {"isInFullScreenMode", lua::bind<&GameLua::isInFullScreenMode>},
    {"setIsMultitouchMouseWheelSimulationEnabled", lua::bind<&GameLua::setIsMultitouchMouseWheelSimulationEnabled>},
    {"doesMouseClickSetsTouchCount", lua::bind<&GameLua::doesMouseClickSetsTouchCount>},
    {"enableSmoothZooming", lua::bind<&GameLua::enableSmoothZooming>},
    {"saveLuaFile", lua::bind<&GameLua::saveLuaFile>},
    {"throwException", lua::bind<&GameLua::throwException>},
    {"setGameOn", lua::bind<&GameLua::setGameOn>},
    {"checkForLuaFile", lua::bind<&GameLua::checkForLuaFile>},
    {"unlockAchievement", lua::bind<&GameLua::unlockAchievement>},
    {"createVantornNews", lua::bind<&GameLua::createVantornNews>},
    {"destroyVantornNews", lua::bind<&GameLua::destroyVantornNews>},
    {"loadVantornNewsContent", lua::bind<&GameLua::loadVantornNewsContent>},
    {"reloadVantornNewsContent", lua::bind<&GameLua::reloadVantornNewsContent>},
    {"showVantornNews", lua::bind<&GameLua::showVantornNews>},
    {"hideVantornNews", lua::bind<&GameLua::hideVantornNews>},
    {"playVideo", lua::bind<&GameLua::playVideo>},
    {"printGlobals", lua::bind<&GameLua::printGlobals>},
    {"loadLuaFileToObject", lua::bind<&loadLuaFileToObject>},
};

// Accepted with their arguments checked like any other call, and ignored.
const lua::Function<ServiceStubs> SERVICES[] = {
    {"goToTaskSwitcherLua", lua::bind<&ServiceStubs::noArguments>},
    {"initGameCenter", lua::bind<&ServiceStubs::noArguments>},
    {"getLeaderboardScoresForPlayers", lua::bind<&ServiceStubs::noArguments>},
    {"showLeaderboards", lua::bind<&ServiceStubs::noArguments>},
    {"showAchievements", lua::bind<&ServiceStubs::noArguments>},
    {"getLeaderboardScoresForRange", lua::bind<&ServiceStubs::getLeaderboardScoresForRange>},
    {"postHighscore", lua::bind<&ServiceStubs::postHighscore>},
    {"showAdvertisement", lua::bind<&ServiceStubs::noArguments>},
    {"hideAdvertisement", lua::bind<&ServiceStubs::noArguments>},
    {"showVideoAdvertisement", lua::bind<&ServiceStubs::noArguments>},
    {"requestVideoAd", lua::bind<&ServiceStubs::noArguments>},
    {"requestAndShowVideo", lua::bind<&ServiceStubs::noArguments>},
    {"requestAd", lua::bind<&ServiceStubs::noArguments>},
    {"logFlurryEvent", lua::bind<&ServiceStubs::logFlurryEvent>},
    {"logFlurryEventWithParam", lua::bind<&ServiceStubs::logFlurryEventWithParam>},
    {"logFlurryEventWithParams", lua::bind<&ServiceStubs::logFlurryEventWithParams>},
    {"enableiAds", lua::bind<&ServiceStubs::noArguments>},
    {"disableiAds", lua::bind<&ServiceStubs::noArguments>},
    {"requestInterstitial", lua::bind<&ServiceStubs::noArguments>},
    {"showInterstitial", lua::bind<&ServiceStubs::noArguments>},
};

} // namespace

const lua::FunctionList<GameLua> GAME_HOST_FUNCTIONS(HOST);
const lua::FunctionList<ServiceStubs> SERVICE_FUNCTIONS(SERVICES);

// Each table in the order its part of the API comes in the list: the host,
// the version check, the absent services, world objects, joints, drawing,
// levels, the view, the particles, the theme, the game pass, the trails, text
// clipping. The particles have a table of their own besides, `particles`,
// which game scripts find on the game object and other chunks as a global.
void GameLua::registerApi() {
    m_particlesObject.registerFunctions(m_particles.get(), PARTICLES_OBJECT_FUNCTIONS);
    setTable("particles", m_particlesObject);
    m_state->globals().setTable("particles", m_particlesObject);
    registerFunctions(this, GAME_HOST_FUNCTIONS);
    registerFunctions(m_version.get(), VERSION_FUNCTIONS);
    registerFunctions(&m_services, SERVICE_FUNCTIONS);
    registerFunctions(m_world.get(), WORLD_OBJECT_FUNCTIONS);
    registerFunctions(m_joints.get(), JOINT_FUNCTIONS);
    registerFunctions(m_drawing.get(), DRAWING_FUNCTIONS);
    registerFunctions(m_levels.get(), LEVEL_FUNCTIONS);
    registerFunctions(m_view.get(), VIEW_FUNCTIONS);
    registerFunctions(m_particles.get(), PARTICLE_FUNCTIONS);
    registerFunctions(m_themes.get(), THEME_FUNCTIONS);
    registerFunctions(m_gameDrawing.get(), GAME_DRAWING_FUNCTIONS);
    registerFunctions(m_trajectories.get(), TRAJECTORY_FUNCTIONS);
    registerFunctions(m_clipper.get(), TEXT_CLIPPER_FUNCTIONS);
}
