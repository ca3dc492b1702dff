#include "game/LuaResources.h"

#include "game/Anchor.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"
#include "lua/LuaState.h"

#include <lua.hpp>

#include <utility>

namespace game {

namespace {

// An optional boolean: absent or nil gives false, anything else must be one.
bool optionalBoolean(lua::LuaState* state, int index) {
    if (lua_isnoneornil(state->state(), index))
        return false;
    return state->toBoolean(index);
}

// Parses an anchor argument when present (nil counts as absent).
void optionalAnchor(lua::LuaState* state, int index, int* vertical, int* horizontal) {
    if (lua_isnoneornil(state->state(), index))
        return;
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
lang::String boundsName(lua::LuaState* state) { return state->toString(lua_gettop(state->state()) >= 2 ? 2 : 1); }

} // namespace

LuaResources::LuaResources(lua::LuaState* state, gr::Context* context, AddressOpener openAddress)
    : LuaObject(state), m_resources(context), m_openAddress(std::move(openAddress)) {
    registerMethod("setPath", &LuaResources::setPath);
    registerRawMethod("createSpriteSheet", &LuaResources::createSpriteSheet);
    registerRawMethod("createCompoSpriteSet", &LuaResources::createCompoSpriteSet);
    registerRawMethod("createBitmapFont", &LuaResources::createBitmapFont);
    registerRawMethod("createSystemFont", &LuaResources::createSystemFont);
    registerRawMethod("createTextGroupSet", &LuaResources::createTextGroupSet);
    registerMethod("releaseSpriteSheet", &LuaResources::releaseSpriteSheet);
    registerMethod("releaseCompoSpriteSet", &LuaResources::releaseCompoSpriteSet);
    registerMethod("releaseFont", &LuaResources::releaseFont);
    registerMethod("releaseTextGroupSet", &LuaResources::releaseTextGroupSet);
    registerMethod("loadLocale", &LuaResources::loadLocale);
    registerMethod("useLocale", &LuaResources::useLocale);
    registerMethod("getLocale", &LuaResources::getLocale);
    registerMethod("useFont", &LuaResources::useFont);
    registerRawMethod("drawSprite", &LuaResources::drawSprite);
    registerRawMethod("drawCompoSprite", &LuaResources::drawSprite);
    registerRawMethod("drawString", &LuaResources::drawString);
    registerMethod("setClipRect", &LuaResources::setClipRect);
    registerMethod("getString", &LuaResources::getString);
    registerRawMethod("getSpriteBounds", &LuaResources::getSpriteBounds);
    registerRawMethod("getSpritePivot", &LuaResources::getSpritePivot);
    registerRawMethod("getCompoSpriteBounds", &LuaResources::getCompoSpriteBounds);
    registerRawMethod("getCompoSpriteData", &LuaResources::getCompoSpriteData);
    registerMethod("getStringWidth", &LuaResources::getStringWidth);
    registerMethod("getFontMaxAscending", &LuaResources::getFontMaxAscending);
    registerMethod("getFontMaxDescending", &LuaResources::getFontMaxDescending);
    registerMethod("getFontLeading", &LuaResources::getFontLeading);
    registerMethod("getFontTracking", &LuaResources::getFontTracking);
    registerMethod("getFontHeight", &LuaResources::getFontHeight);
    registerMethod("openURL", &LuaResources::openURL);
    registerAudioFunctions();
}

LuaResources::~LuaResources() {}

void LuaResources::setPath(lang::String path) { m_resources.setPath(path); }

void LuaResources::releaseSpriteSheet(lang::String name) { m_resources.releaseSpriteSheet(name); }

void LuaResources::releaseCompoSpriteSet(lang::String name) { m_resources.releaseCompoSpriteSet(name); }

void LuaResources::releaseFont(lang::String name) { m_resources.releaseFont(name); }

void LuaResources::releaseTextGroupSet(lang::String name) { m_resources.releaseTextGroupSet(name); }

void LuaResources::loadLocale(lang::String setName, lang::String language) {
    m_resources.loadLocale(setName, language);
}

void LuaResources::useLocale(lang::String locale) { m_resources.useLocale(locale); }

lang::String LuaResources::getLocale() { return m_resources.locale(); }

void LuaResources::useFont(lang::String name) { m_resources.useFont(name); }

void LuaResources::setClipRect(float x, float y, float width, float height) {
    m_resources.setClipRect(x, y, width, height);
}

lang::String LuaResources::getString(lang::String setName, lang::String key) {
    return m_resources.getString(setName, key);
}

IFont* LuaResources::requireFont(const char* message) const {
    IFont* font = m_resources.currentFont();
    if (!font)
        throw lang::Exception(message);
    return font;
}

int LuaResources::getStringWidth(lang::String text) {
    return requireFont("No font is set while trying to get string width")->stringWidth(text, 0, 2147483647);
}

int LuaResources::getFontMaxAscending() {
    return requireFont("No font is set while trying to get font max ascending")->maxAscending();
}

int LuaResources::getFontMaxDescending() {
    return requireFont("No font is set while trying to get font max descending")->maxDescending();
}

int LuaResources::getFontLeading() { return requireFont("No font is set while trying to get font leading")->leading(); }

int LuaResources::getFontTracking() {
    return requireFont("No font is set while trying to get font tracking")->tracking();
}

int LuaResources::getFontHeight() {
    IFont* font = requireFont("No font is set while trying to get font height!");
    return font->maxAscending() + font->maxDescending();
}

bool LuaResources::openURL(lang::String address) {
    // The scripts are told true whatever the platform answers.
    if (m_openAddress)
        m_openAddress(address);
    else
        lang::debugPrint("openURL: no handler for %s\n", address.c_str());
    return true;
}

int LuaResources::createSpriteSheet(lua::LuaState* state) {
    lang::String file = state->toString(1);
    m_resources.createSpriteSheet(file, optionalBoolean(state, 2));
    return 0;
}

int LuaResources::createCompoSpriteSet(lua::LuaState* state) {
    lang::String file = state->toString(1);
    m_resources.createCompoSpriteSet(file, optionalBoolean(state, 2));
    return 0;
}

int LuaResources::createBitmapFont(lua::LuaState* state) {
    lang::String file = state->toString(1);
    m_resources.createBitmapFont(file, optionalBoolean(state, 2));
    return 0;
}

int LuaResources::createSystemFont(lua::LuaState* state) {
    state->toString(1);
    optionalBoolean(state, 2);
    return 0;
}

int LuaResources::createTextGroupSet(lua::LuaState* state) {
    lang::String file = state->toString(1);
    m_resources.createTextGroupSet(file, optionalBoolean(state, 2));
    return 0;
}

int LuaResources::drawSprite(lua::LuaState* state) {
    lua_State* L = state->state();
    int n = lua_gettop(L);
    // Called as res:drawSprite(...): the table comes first and everything
    // else one position later.
    int o = (n >= 2 && !lua_isnumber(L, 2)) ? 1 : 0;
    lang::String name = state->toString(1 + o);
    float x = numberArgument(state, 2 + o);
    float y = numberArgument(state, 3 + o);
    int vertical = VPIVOT, horizontal = HPIVOT;
    optionalAnchor(state, 4 + o, &vertical, &horizontal);
    optionalAnchor(state, 5 + o, &vertical, &horizontal);
    if (n < 7 + o) {
        m_resources.drawSprite(name, x, y, vertical, horizontal);
    } else {
        float w = numberArgument(state, 6 + o);
        float h = numberArgument(state, 7 + o);
        m_resources.drawSprite(name, x, y, w, h, vertical, horizontal);
    }
    return 0;
}

int LuaResources::drawString(lua::LuaState* state) {
    lang::String setName = state->toString(1);
    lang::String key = state->toString(2);
    float x = numberArgument(state, 3);
    float y = numberArgument(state, 4);
    int vertical = TOP, horizontal = LEFT;
    optionalAnchor(state, 5, &vertical, &horizontal);
    optionalAnchor(state, 6, &vertical, &horizontal);
    m_resources.drawString(setName, key, x, y, vertical, horizontal);
    return 0;
}

int LuaResources::getSpriteBounds(lua::LuaState* state) {
    lang::String name = boundsName(state);
    lua_State* L = state->state();
    lua_pushnumber(L, m_resources.spriteWidth(name));
    lua_pushnumber(L, m_resources.spriteHeight(name));
    return 2;
}

int LuaResources::getSpritePivot(lua::LuaState* state) {
    lang::String name = boundsName(state);
    lua_State* L = state->state();
    lua_pushnumber(L, m_resources.spritePivotX(name));
    lua_pushnumber(L, m_resources.spritePivotY(name));
    return 2;
}

int LuaResources::getCompoSpriteBounds(lua::LuaState* state) {
    lang::String name = boundsName(state);
    lua_State* L = state->state();
    lua_pushnumber(L, m_resources.spriteWidth(name));
    lua_pushnumber(L, m_resources.spriteHeight(name));
    lua_pushnumber(L, m_resources.spritePivotX(name));
    lua_pushnumber(L, m_resources.spritePivotY(name));
    return 4;
}

int LuaResources::getCompoSpriteData(lua::LuaState* state) {
    lang::String name = state->toString(1);
    lua_State* L = state->state();
    CompoSprite* compo = m_resources.getCompoSprite(name);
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

} // namespace game
