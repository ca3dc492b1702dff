/*
 * Runs a Lua configuration chunk in a fresh state with an empty table as its environment, then
 * copies the recognised keys from that table into a StartupConfig. A key that is absent or of
 * another type leaves its field unchanged, so the caller's values act as defaults. readText and
 * readFile differ only in where the stream comes from.
 */
#include "framework/ConfigReader.h"

#include "gr/RenderTypes.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileInputStream.h"
#include "io/PathName.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

#include <cmath>

namespace framework {

namespace {

void getString(const lua::LuaTable& env, const char* key, lang::String& out) {
    if (env.isString(key))
        out = env.getString(key);
}

// A number or a numeric string, truncated toward zero. Values outside the
// 32-bit range are clamped so that the conversion stays defined; NaN is ignored.
bool getInt(const lua::LuaTable& env, const char* key, int& out) {
    if (!env.isNumber(key))
        return false;
    double v = std::trunc(env.getDouble(key));
    if (std::isnan(v))
        return false;
    // Example: 1e12 gives 2147483647, and -3.7 gives -3.
    out = static_cast<int>(std::fmax(-2147483648.0, std::fmin(v, 2147483647.0)));
    return true;
}

void getBool(const lua::LuaTable& env, const char* key, bool& out) {
    if (env.isBoolean(key))
        out = env.getBoolean(key);
}

// The list runs from index 1 while the entries are strings or numbers; only
// the short names of the renderer table count.
void getRenderers(const lua::LuaTable& env, lang::Array<int>& out) {
    if (!env.isTable("renderer"))
        return;
    lua::LuaTable list = env.getTable("renderer");
    // Reading stops at the first entry that is not a string. Names with no matching renderer give
    // a negative type and are skipped, and found types are appended after any already in out.
    for (int i = 1; list.isString(i); ++i) {
        int type = gr::rendererForShortName(list.getString(i).c_str());
        if (type >= 0)
            out.add(type);
    }
}

// Degrees become an orientation index: 180 gives 2, and any value other than 90, 180 or 270, such
// as 45, gives 0.
int orientationFor(int degrees) {
    switch (degrees) {
    case 90:
        return 1;
    case 180:
        return 2;
    case 270:
        return 3;
    default:
        return 0;
    }
}

void copyKeys(const lua::LuaTable& env, StartupConfig& c) {
    getString(env, "name", c.name);
    getInt(env, "width", c.width);
    getInt(env, "height", c.height);
    getBool(env, "fullscreen", c.fullscreen);
    getBool(env, "showCursor", c.showCursor);
    int degrees = 0;
    // The orientation changes only when the key holds a number.
    if (getInt(env, "orientation", degrees))
        c.orientation = orientationFor(degrees);
    getInt(env, "framerate", c.frameRate);
    getString(env, "publisher", c.publisher);
    getString(env, "product", c.product);
    getRenderers(env, c.renderers);
    getBool(env, "singleton", c.singleton);
    getBool(env, "vsync", c.vsync);
    getString(env, "datapath", c.dataPath);
    getString(env, "imagePath", c.imagePath);
    getString(env, "fontPath", c.fontPath);
    getString(env, "audioPath", c.audioPath);
    getString(env, "localizationPath", c.localizationPath);
    getString(env, "levelPath", c.levelPath);
    getString(env, "scriptPath", c.scriptPath);
    getString(env, "deviceModel", c.deviceModel);
    getString(env, "versionServer", c.versionServer);
}

void read(io::InputStream* in, const lang::String& chunkName, StartupConfig& config) {
    lang::Ptr<lua::LuaState> lua = new lua::LuaState();
    // Declared after the state so that its reference goes first.
    lua::LuaTable env = lua->newTable();
    // In Lua, a chunk name starting with "@" is shown as a file name in error messages.
    lua->runChunk(in, "@" + chunkName, &env);
    copyKeys(env, config);
}

} // namespace

void ConfigReader::readText(const char* text, int length, const lang::String& chunkName, StartupConfig& config) {
    lang::Ptr<io::ByteArrayInputStream> in = new io::ByteArrayInputStream(text, length);
    read(in.get(), chunkName, config);
}

void ConfigReader::readFile(const lang::String& path, StartupConfig& config) {
    // The same name string opens the file and names the chunk, so errors cite the path that was
    // opened.
    lang::String name = io::PathName(path).toString();
    lang::Ptr<io::FileInputStream> in = new io::FileInputStream(name);
    read(in.get(), name, config);
}

} // namespace framework
