/*
 * Exposes the three trajectory-building methods to the scripts as TRAJECTORY_FUNCTIONS; clear and
 * draw are not in this list.
 */
#include "gamelayer/ScriptApi.h"

#include "gamelayer/drawing/Trajectories.h"

namespace {

const lua::Function<Trajectories> FUNCTIONS[] = {
    {"startNewTrajectory", lua::bind<&Trajectories::startNewTrajectory>},
    {"addToTrajectory", lua::bind<&Trajectories::addToTrajectory>},
    {"addPuffToTrajectory", lua::bind<&Trajectories::addPuffToTrajectory>},
};

} // namespace

const lua::FunctionList<Trajectories> TRAJECTORY_FUNCTIONS(FUNCTIONS);
