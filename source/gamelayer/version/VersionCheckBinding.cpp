/*
 * Exposes four VersionCheck methods to the scripts, each under its own method name.
 */
#include "gamelayer/ScriptApi.h"

#include "gamelayer/version/VersionCheck.h"

namespace {

const lua::Function<VersionCheck> FUNCTIONS[] = {
    {"requestLatestVersionNumber", lua::bind<&VersionCheck::requestLatestVersionNumber>},
    {"checkForUpdates", lua::bind<&VersionCheck::checkForUpdates>},
    {"getCurrentDateInSeconds", lua::bind<&VersionCheck::getCurrentDateInSeconds>},
    {"callVersionUpdater", lua::bind<&VersionCheck::callVersionUpdater>},
};

} // namespace

// The only name visible outside this file; FUNCTIONS stays in the anonymous namespace.
const lua::FunctionList<VersionCheck> VERSION_FUNCTIONS(FUNCTIONS);
