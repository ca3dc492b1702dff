// Every table of script functions the game layer registers, one per component,
// each in the order of the script API. GameLua::registerApi registers them;
// the tests register the same tables on their own hosts, and ScriptCheck
// stands in for them when it checks a game without running it.
#pragma once

#include "lua/LuaFunctions.h"

class DirectDrawing;
class GameDrawing;
class GameLua;
class GameView;
class Joints;
class LevelLoader;
class Particles;
class ServiceStubs;
class TextClipper;
class Themes;
class Trajectories;
class VersionCheck;
class WorldObjects;

// The game object itself, and the services the desktop does not have.
extern const lua::FunctionList<GameLua> GAME_HOST_FUNCTIONS;
extern const lua::FunctionList<ServiceStubs> SERVICE_FUNCTIONS;
extern const lua::FunctionList<VersionCheck> VERSION_FUNCTIONS;

// Physics: bodies, joints, levels.
extern const lua::FunctionList<WorldObjects> WORLD_OBJECT_FUNCTIONS;
extern const lua::FunctionList<Joints> JOINT_FUNCTIONS;
extern const lua::FunctionList<LevelLoader> LEVEL_FUNCTIONS;

// Drawing: direct drawing, the view, the theme, the game pass and the
// sprite-filled rectangles, the launch trails, text clipping.
extern const lua::FunctionList<DirectDrawing> DRAWING_FUNCTIONS;
extern const lua::FunctionList<GameView> VIEW_FUNCTIONS;
extern const lua::FunctionList<Themes> THEME_FUNCTIONS;
extern const lua::FunctionList<GameDrawing> GAME_DRAWING_FUNCTIONS;
extern const lua::FunctionList<Trajectories> TRAJECTORY_FUNCTIONS;
extern const lua::FunctionList<TextClipper> TEXT_CLIPPER_FUNCTIONS;

// The game particles: addParticles on the `particles` object, and the game
// object's particle functions.
extern const lua::FunctionList<Particles> PARTICLES_OBJECT_FUNCTIONS;
extern const lua::FunctionList<Particles> PARTICLE_FUNCTIONS;
