/*
 * Lists the Themes methods the scripts may call, each under its script name, and gathers them in
 * THEME_FUNCTIONS. drawBackground and drawForeground appear as drawBackgroundNative and
 * drawForegroundNative, while applyTheme, setResources and the accessors are not in the list.
 */
#include "gamelayer/ScriptApi.h"

#include "gamelayer/drawing/Themes.h"

namespace {

const lua::Function<Themes> FUNCTIONS[] = {
    {"createThemeSprite", lua::bind<&Themes::createThemeSprite>},
    {"removeThemeSprite", lua::bind<&Themes::removeThemeSprite>},
    {"modifyThemeSprite", lua::bind<&Themes::modifyThemeSprite>},
    {"rotateThemeSprites", lua::bind<&Themes::rotateThemeSprites>},
    {"setThemeSprite", lua::bind<&Themes::setThemeSprite>},
    {"drawBackgroundNative", lua::bind<&Themes::drawBackground>},
    {"drawLayer", lua::bind<&Themes::drawLayer>},
    {"setTheme", lua::bind<&Themes::setTheme>},
    {"drawForegroundNative", lua::bind<&Themes::drawForeground>},
};

} // namespace

const lua::FunctionList<Themes> THEME_FUNCTIONS(FUNCTIONS);
