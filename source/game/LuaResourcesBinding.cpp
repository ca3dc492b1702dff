// The script functions of `res`, in the order of the script API. Functions
// with a fixed signature are bound to LuaResources directly; those with
// optional arguments or a method-call form read their own arguments here.
#include "game/LuaResources.h"

#include "game/Anchor.h"
#include "lua/LuaState.h"

#include <lua.hpp>

namespace game {

namespace {

// An optional argument: absent or nil.
bool absent(lua::LuaState* state, int index) { return lua_isnoneornil(state->state(), index); }

// An optional boolean: absent or nil gives false, anything else must be one.
bool optionalBoolean(lua::LuaState* state, int index) { return absent(state, index) ? false : state->toBoolean(index); }

// Parses an anchor argument when present (nil counts as absent).
void optionalAnchor(lua::LuaState* state, int index, int* vertical, int* horizontal) {
    if (!absent(state, index))
        parseAnchor(state->toString(index).c_str(), vertical, horizontal);
}

// A number argument of the functions that read their own arguments: a string
// that converts to a number counts as one, as Lua's own arithmetic has it, so
// that drawSprite's method-call test and its reading of x agree.
float numberArgument(lua::LuaState* state, int index) {
    lua_State* L = state->state();
    if (lua_type(L, index) == LUA_TSTRING && lua_isnumber(L, index))
        return static_cast<float>(lua_tonumber(L, index));
    return state->toNumber(index);
}

// The name argument of the bounds and pivot functions: argument 2 when they
// are called as methods (any two or more arguments).
lang::String boundsName(lua::LuaState* state) { return state->toString(state->top() >= 2 ? 2 : 1); }

// (S file [, B reload]) for each kind of resource file.
template <auto Create>
int createFromFile(LuaResources& res, lua::LuaState* state) {
    lang::String file = state->toString(1);
    (res.resources().*Create)(file, optionalBoolean(state, 2));
    return 0;
}

// The desktop has no system fonts: the arguments are checked and nothing is made.
int createSystemFont(LuaResources&, lua::LuaState* state) {
    state->toString(1);
    optionalBoolean(state, 2);
    return 0;
}

// (S file, S name [, B streamed]): streamed unless the third argument says
// otherwise.
int createAudio(LuaResources& res, lua::LuaState* state) {
    lang::String file = state->toString(1);
    lang::String name = state->toString(2);
    res.createAudio(file, name, absent(state, 3) ? true : state->toBoolean(3));
    return 0;
}

// (S name, N x, N y [, S anchor [, S anchor [, N width, N height]]]), also as
// res:drawSprite(...): then the table comes first and everything else one
// position later.
int drawSprite(LuaResources& res, lua::LuaState* state) {
    lua_State* L = state->state();
    int n = lua_gettop(L);
    int o = (n >= 2 && !lua_isnumber(L, 2)) ? 1 : 0;
    lang::String name = state->toString(1 + o);
    float x = numberArgument(state, 2 + o);
    float y = numberArgument(state, 3 + o);
    int vertical = VPIVOT, horizontal = HPIVOT;
    optionalAnchor(state, 4 + o, &vertical, &horizontal);
    optionalAnchor(state, 5 + o, &vertical, &horizontal);
    if (n < 7 + o) {
        res.resources().drawSprite(name, x, y, vertical, horizontal);
    } else {
        float w = numberArgument(state, 6 + o);
        float h = numberArgument(state, 7 + o);
        res.resources().drawSprite(name, x, y, w, h, vertical, horizontal);
    }
    return 0;
}

// (S set, S key, N x, N y [, S anchor [, S anchor]])
int drawString(LuaResources& res, lua::LuaState* state) {
    lang::String setName = state->toString(1);
    lang::String key = state->toString(2);
    float x = numberArgument(state, 3);
    float y = numberArgument(state, 4);
    int vertical = TOP, horizontal = LEFT;
    optionalAnchor(state, 5, &vertical, &horizontal);
    optionalAnchor(state, 6, &vertical, &horizontal);
    res.resources().drawString(setName, key, x, y, vertical, horizontal);
    return 0;
}

// (S name [, N volume [, B loop [, N track]]]) -> id
int playAudio(LuaResources& res, lua::LuaState* state) {
    lang::String name = state->toString(1);
    float volume = absent(state, 2) ? 1.0f : state->toNumber(2);
    bool loop = absent(state, 3) ? false : state->toBoolean(3);
    double track = absent(state, 4) ? 0 : state->toDouble(4);
    state->pushNumber(res.playAudio(name, volume, loop, track));
    return 1;
}

// (N id or S name) -> B; a numeric string counts as an id.
int isAudioPlaying(LuaResources& res, lua::LuaState* state) {
    lua_State* L = state->state();
    bool playing = lua_isnumber(L, 1) ? res.isAudioPlaying(lua_tonumber(L, 1)) : res.isAudioPlaying(state->toString(1));
    state->pushBoolean(playing);
    return 1;
}

int getSpriteBounds(LuaResources& res, lua::LuaState* state) {
    lang::String name = boundsName(state);
    state->pushNumber(res.resources().spriteWidth(name));
    state->pushNumber(res.resources().spriteHeight(name));
    return 2;
}

int getSpritePivot(LuaResources& res, lua::LuaState* state) {
    lang::String name = boundsName(state);
    state->pushNumber(res.resources().spritePivotX(name));
    state->pushNumber(res.resources().spritePivotY(name));
    return 2;
}

int getCompoSpriteBounds(LuaResources& res, lua::LuaState* state) {
    lang::String name = boundsName(state);
    state->pushNumber(res.resources().spriteWidth(name));
    state->pushNumber(res.resources().spriteHeight(name));
    state->pushNumber(res.resources().spritePivotX(name));
    state->pushNumber(res.resources().spritePivotY(name));
    return 4;
}

// (S name) -> {{sprite, x, y}, ...}, empty for an unknown name.
int getCompoSpriteData(LuaResources& res, lua::LuaState* state) {
    lang::String name = state->toString(1);
    lua_State* L = state->state();
    CompoSprite* compo = res.resources().getCompoSprite(name);
    int parts = compo ? compo->parts().size() : 0;
    lua_createtable(L, parts, 0);
    for (int i = 0; i < parts; ++i) {
        const CompoSprite::Part& p = compo->parts()[i];
        lua_createtable(L, 3, 0);
        lua_pushlstring(L, p.spriteName.c_str(), static_cast<size_t>(p.spriteName.length()));
        lua_rawseti(L, -2, 1);
        lua_pushnumber(L, p.x);
        lua_rawseti(L, -2, 2);
        lua_pushnumber(L, p.y);
        lua_rawseti(L, -2, 3);
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

const lua::Function<LuaResources> FUNCTIONS[] = {
    {"setPath", lua::bind<&LuaResources::setPath>},
    {"createSpriteSheet", lua::bind<&createFromFile<&Resources::createSpriteSheet>>},
    {"createCompoSpriteSet", lua::bind<&createFromFile<&Resources::createCompoSpriteSet>>},
    {"createBitmapFont", lua::bind<&createFromFile<&Resources::createBitmapFont>>},
    {"createSystemFont", lua::bind<&createSystemFont>},
    {"createTextGroupSet", lua::bind<&createFromFile<&Resources::createTextGroupSet>>},
    {"createAudioOutput", lua::bind<&LuaResources::createAudioOutput>},
    {"createAudioInput", lua::bind<&LuaResources::createAudioInput>},
    {"createAudio", lua::bind<&createAudio>},
    {"releaseSpriteSheet", lua::bind<&LuaResources::releaseSpriteSheet>},
    {"releaseCompoSpriteSet", lua::bind<&LuaResources::releaseCompoSpriteSet>},
    {"releaseFont", lua::bind<&LuaResources::releaseFont>},
    {"releaseTextGroupSet", lua::bind<&LuaResources::releaseTextGroupSet>},
    {"loadLocale", lua::bind<&LuaResources::loadLocale>},
    {"useLocale", lua::bind<&LuaResources::useLocale>},
    {"getLocale", lua::bind<&LuaResources::getLocale>},
    {"useFont", lua::bind<&LuaResources::useFont>},
    {"drawSprite", lua::bind<&drawSprite>},
    {"drawCompoSprite", lua::bind<&drawSprite>},
    {"drawString", lua::bind<&drawString>},
    {"setClipRect", lua::bind<&LuaResources::setClipRect>},
    {"getString", lua::bind<&LuaResources::getString>},
    {"playAudio", lua::bind<&playAudio>},
    {"stopAudio", lua::bind<&LuaResources::stopAudio>},
    {"stopAllAudio", lua::bind<&LuaResources::stopAllAudio>},
    {"isAudioPlaying", lua::bind<&isAudioPlaying>},
    {"getSpriteBounds", lua::bind<&getSpriteBounds>},
    {"getSpritePivot", lua::bind<&getSpritePivot>},
    {"getCompoSpriteBounds", lua::bind<&getCompoSpriteBounds>},
    {"getCompoSpriteData", lua::bind<&getCompoSpriteData>},
    {"getStringWidth", lua::bind<&LuaResources::getStringWidth>},
    {"getFontMaxAscending", lua::bind<&LuaResources::getFontMaxAscending>},
    {"getFontMaxDescending", lua::bind<&LuaResources::getFontMaxDescending>},
    {"getFontLeading", lua::bind<&LuaResources::getFontLeading>},
    {"getFontTracking", lua::bind<&LuaResources::getFontTracking>},
    {"getFontHeight", lua::bind<&LuaResources::getFontHeight>},
    {"startAudioOutput", lua::bind<&LuaResources::startAudioOutput>},
    {"stopAudioOutput", lua::bind<&LuaResources::stopAudioOutput>},
    {"startAudioInput", lua::bind<&LuaResources::startAudioInput>},
    {"stopAudioInput", lua::bind<&LuaResources::stopAudioInput>},
    {"setMasterVolume", lua::bind<&LuaResources::setMasterVolume>},
    {"setTrackVolume", lua::bind<&LuaResources::setTrackVolume>},
    {"getTrackVolume", lua::bind<&LuaResources::getTrackVolume>},
    {"openURL", lua::bind<&LuaResources::openURL>},
};

} // namespace

const lua::FunctionList<LuaResources> RESOURCE_FUNCTIONS(FUNCTIONS);

} // namespace game
