/*
 * Exposes clipText to scripts as the one TextClipper function, with typed arguments.
 */
#include "gamelayer/ScriptApi.h"

#include "gamelayer/drawing/TextClipper.h"

namespace {

const lua::Function<TextClipper> FUNCTIONS[] = {
    {"clipText", lua::bind<&TextClipper::clipText>},
};

} // namespace

const lua::FunctionList<TextClipper> TEXT_CLIPPER_FUNCTIONS(FUNCTIONS);
