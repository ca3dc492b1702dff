// Script calls for services the desktop does not have (task switcher,
// leaderboards, advertisements, analytics): accepted with their arguments
// checked like any other call, and ignored.
#pragma once

#include "lang/String.h"

class ServiceStubs {
public:
    void noArguments() {}
    void getLeaderboardScoresForRange(lang::String, float, float) {}
    void postHighscore(lang::String, float) {}
    void logFlurryEvent(lang::String) {}
    void logFlurryEventWithParam(lang::String, lang::String, lang::String) {}
    void logFlurryEventWithParams(lang::String, lang::String) {}
};
