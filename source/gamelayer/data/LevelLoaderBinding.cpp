// Every level function takes typed arguments; the table only names them.
#include "gamelayer/ScriptApi.h"

#include "gamelayer/data/LevelLoader.h"

namespace {

const lua::Function<LevelLoader> FUNCTIONS[] = {
    {"loadLevel", lua::bind<&LevelLoader::loadLevel>},
    {"saveLevel", lua::bind<&LevelLoader::saveLevel>},
    {"createDirectory", lua::bind<&LevelLoader::createDirectory>},
    {"checkDirectory", lua::bind<&LevelLoader::checkDirectory>},
};

} // namespace

const lua::FunctionList<LevelLoader> LEVEL_FUNCTIONS(FUNCTIONS);
