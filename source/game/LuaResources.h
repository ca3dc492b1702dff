// The resource registry as the scripts' global table `res`.
#pragma once

#include "game/Resources.h"
#include "lua/LuaObject.h"

#include <functional>

namespace lua {
class LuaState;
}

namespace game {

class LuaResources : public lua::LuaObject {
public:
    // Hands an address to the platform's browser or handler (openURL); the
    // platform services sit beside this module, so the program passes it in.
    using AddressOpener = std::function<bool(const lang::String& address)>;

    // Without an opener, openURL opens nothing (and still answers true).
    LuaResources(lua::LuaState* state, gr::Context* context, AddressOpener openAddress = AddressOpener());
    ~LuaResources() override;

    Resources& resources() { return m_resources; }

    // Typed functions (every argument required, strict types).
    void setPath(lang::String path);
    void releaseSpriteSheet(lang::String name);
    void releaseCompoSpriteSet(lang::String name);
    void releaseFont(lang::String name);
    void releaseTextGroupSet(lang::String name);
    void loadLocale(lang::String setName, lang::String language);
    void useLocale(lang::String locale);
    lang::String getLocale();
    void useFont(lang::String name);
    void setClipRect(float x, float y, float width, float height);
    lang::String getString(lang::String setName, lang::String key);
    int getStringWidth(lang::String text);
    int getFontMaxAscending();
    int getFontMaxDescending();
    int getFontLeading();
    int getFontTracking();
    int getFontHeight();
    bool openURL(lang::String address);

    // Functions that read their own arguments (optional ones, method-call forms).
    int createSpriteSheet(lua::LuaState* state);
    int createCompoSpriteSet(lua::LuaState* state);
    int createBitmapFont(lua::LuaState* state);
    int createSystemFont(lua::LuaState* state);
    int createTextGroupSet(lua::LuaState* state);
    int drawSprite(lua::LuaState* state);
    int drawString(lua::LuaState* state);
    int getSpriteBounds(lua::LuaState* state);
    int getSpritePivot(lua::LuaState* state);
    int getCompoSpriteBounds(lua::LuaState* state);
    int getCompoSpriteData(lua::LuaState* state);

private:
    Resources m_resources;
    AddressOpener m_openAddress;

    IFont* requireFont(const char* message) const;
};

} // namespace game
