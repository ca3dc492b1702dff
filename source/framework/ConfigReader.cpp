#include "framework/ConfigReader.h"

#include "gr/RenderTypes.h"
#include "io/FileInputStream.h"
#include "io/PathName.h"
#include "lang/Throwable.h"

#include <lua.hpp>

#include <cmath>
#include <vector>

namespace framework {

namespace {

// Closes the temporary interpreter on every path out.
class TempLua {
public:
    TempLua() : L(luaL_newstate())
    {
        if (!L)
            throw lang::LuaException("Failed to initialized Lua interpreter");
        luaL_openlibs(L);
    }
    ~TempLua() { lua_close(L); }
    TempLua(const TempLua&) = delete;
    TempLua& operator=(const TempLua&) = delete;

    lua_State* L;
};

// Values of the environment table sit at stack index 1 while reading.
constexpr int ENV = 1;

bool getString(lua_State* L, const char* key, lang::String& out)
{
    lua_getfield(L, ENV, key);
    bool ok = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER;
    if (ok) {
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        out = lang::String(s, static_cast<int>(len));
    }
    lua_pop(L, 1);
    return ok;
}

// A number or a numeric string, truncated toward zero. Values outside the
// 32-bit range are clamped so that the conversion stays defined.
bool getInt(lua_State* L, const char* key, int& out)
{
    lua_getfield(L, ENV, key);
    bool ok = false;
    int t = lua_type(L, -1);
    if ((t == LUA_TNUMBER || t == LUA_TSTRING) && lua_isnumber(L, -1)) {
        double v = std::trunc(lua_tonumber(L, -1));
        if (!std::isnan(v)) {
            if (v > 2147483647.0) v = 2147483647.0;
            if (v < -2147483648.0) v = -2147483648.0;
            out = static_cast<int>(v);
            ok = true;
        }
    }
    lua_pop(L, 1);
    return ok;
}

bool getBool(lua_State* L, const char* key, bool& out)
{
    lua_getfield(L, ENV, key);
    bool ok = lua_type(L, -1) == LUA_TBOOLEAN;
    if (ok)
        out = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return ok;
}

void getRenderers(lua_State* L, lang::Array<int>& out)
{
    lua_getfield(L, ENV, "renderer");
    if (lua_type(L, -1) == LUA_TTABLE) {
        for (int i = 1;; ++i) {
            lua_rawgeti(L, -1, i);
            int t = lua_type(L, -1);
            if (t != LUA_TSTRING && t != LUA_TNUMBER) {
                lua_pop(L, 1);
                break;
            }
            if (t == LUA_TSTRING) {
                int code = gr::rendererForShortName(lua_tostring(L, -1));
                if (code >= 0)
                    out.add(code);
            }
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

int orientationFor(int degrees)
{
    switch (degrees) {
    case 90: return 1;
    case 180: return 2;
    case 270: return 3;
    default: return 0;
    }
}

void copyKeys(lua_State* L, StartupConfig& c)
{
    getString(L, "name", c.name);
    getInt(L, "width", c.width);
    getInt(L, "height", c.height);
    getBool(L, "fullscreen", c.fullscreen);
    getBool(L, "showCursor", c.showCursor);
    int degrees = 0;
    if (getInt(L, "orientation", degrees))
        c.orientation = orientationFor(degrees);
    getInt(L, "framerate", c.frameRate);
    getString(L, "publisher", c.publisher);
    getString(L, "product", c.product);
    getRenderers(L, c.renderers);
    getBool(L, "singleton", c.singleton);
    getString(L, "datapath", c.dataPath);
    getString(L, "imagePath", c.imagePath);
    getString(L, "fontPath", c.fontPath);
    getString(L, "audioPath", c.audioPath);
    getString(L, "localizationPath", c.localizationPath);
    getString(L, "levelPath", c.levelPath);
    getString(L, "scriptPath", c.scriptPath);
    getString(L, "deviceModel", c.deviceModel);
}

lang::String errorText(lua_State* L)
{
    const char* msg = lua_tostring(L, -1);
    return lang::String(msg ? msg : "(error object is not a string)");
}

} // namespace

void ConfigReader::readText(const char* text, int length, const lang::String& chunkName,
                            StartupConfig& config)
{
    TempLua lua;
    lua_State* L = lua.L;
    lua_newtable(L);  // ENV
    lang::String name = "@" + chunkName;
    if (luaL_loadbuffer(L, text, static_cast<size_t>(length), name.c_str()) != 0)
        throw lang::LuaException(lang::Format("{0}", errorText(L)));
    lua_pushvalue(L, ENV);
    lua_setfenv(L, -2);
    if (lua_pcall(L, 0, 0, 0) != 0)
        throw lang::LuaException(lang::Format("{0}", errorText(L)));
    copyKeys(L, config);
}

void ConfigReader::readFile(const lang::String& path, StartupConfig& config)
{
    lang::String name = io::PathName(path).toString();
    lang::Ptr<io::FileInputStream> in = new io::FileInputStream(name);
    std::vector<char> bytes;
    char buf[4096];
    int n;
    while ((n = in->read(buf, sizeof buf)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    in = nullptr;
    readText(bytes.data(), static_cast<int>(bytes.size()), name, config);
}

} // namespace framework
