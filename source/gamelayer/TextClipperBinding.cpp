/*
 * Exposes TextClipper::clipText to scripts as clipText, the single entry in
 * TEXT_CLIPPER_FUNCTIONS.
 */
#include "gamelayer/TextClipperBinding.h"

#include "gamelayer/TextClipper.h"

namespace {

const lua::Function<TextClipper> FUNCTIONS[] = {
    {"clipText", lua::bind<&TextClipper::clipText>},
};

} // namespace

const lua::FunctionList<TextClipper> TEXT_CLIPPER_FUNCTIONS(FUNCTIONS);
