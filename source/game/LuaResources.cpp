/*
 * Forwards the script functions of `res` to the Resources registry, adds the font queries that
 * need a current font, and passes openURL addresses to the program's opener.
 */
#include "game/LuaResources.h"

#include "lang/Debug.h"
#include "lang/Throwable.h"

#include <utility>

namespace game {

LuaResources::LuaResources(lua::LuaState* state, gr::Context* context, AddressOpener openAddress)
    : LuaObject(state), m_resources(context), m_openAddress(std::move(openAddress)) {
    // Registration runs in the body, after m_resources and m_openAddress have been built.
    registerFunctions(this, RESOURCE_FUNCTIONS);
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
    // Every font query goes through here, so calling one before useFont throws Exception with the
    // caller's message rather than using a null font.
    if (!font)
        throw lang::Exception(message);
    return font;
}

int LuaResources::getStringWidth(lang::String text) {
    // The largest int as count measures the whole text; stringWidth clamps it to the units there
    // are.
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
    // Height is the ascent plus the descent, leading not included: ascent 10 and descent 3 give
    // 13.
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

} // namespace game
