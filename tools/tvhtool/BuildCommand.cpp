// tvhtool build: turns a game's source folder into the folder the engine
// runs, as its build description SRC/build.lua says (see the help text for
// the keys). Each step is one of the other commands (encrypt, level, sheet,
// font, texts, bundle) or a copy, so a game built here and one built step by
// step are the same.
#include "BuildCache.h"
#include "Command.h"
#include "DataCrypt.h"
#include "LuaDescription.h"

#include "lang/BlockCipher.h"
#include "lang/Throwable.h"
#include "tvh/DataKeys.h"

#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tvhtool {

namespace fs = std::filesystem;

namespace {

// Marks a data folder as made by this command, so that the next build may
// replace it; any other folder in the way is left alone.
const char* const BUILD_MARK = ".tvhtool-build";

// Key/value reading of the description's tables; each throws the
// description's error with the key named.
class Fields {
public:
    Fields(LuaDescription& d, int index) : m_d(d), m_index(index) {}

    std::string text(const char* key, const char* fallback = nullptr) const {
        lua_State* L = m_d.state();
        lua_getfield(L, m_index, key);
        std::string value;
        if (lua_type(L, -1) == LUA_TSTRING)
            value = lua_tostring(L, -1);
        bool missing = lua_isnil(L, -1);
        bool wrong = !missing && lua_type(L, -1) != LUA_TSTRING;
        lua_pop(L, 1);
        if (wrong || (missing && !fallback))
            m_d.fail(std::string("\"") + key + "\" must be a text");
        return missing ? fallback : value;
    }

    // A whole number, or fallback when the key is absent.
    int number(const char* key, int fallback) const {
        lua_State* L = m_d.state();
        lua_getfield(L, m_index, key);
        int value = fallback;
        if (lua_type(L, -1) == LUA_TNUMBER)
            value = static_cast<int>(lua_tonumber(L, -1));
        else if (!lua_isnil(L, -1))
            m_d.fail(std::string("\"") + key + "\" must be a number");
        lua_pop(L, 1);
        return value;
    }

private:
    LuaDescription& m_d;
    int m_index;
};

// Calls visit with the index of each table of the list under the global key.
template <class Visit>
void forEachEntry(LuaDescription& d, const char* key, Visit visit) {
    lua_State* L = d.state();
    lua_getglobal(L, key);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    if (!lua_istable(L, -1))
        d.fail(std::string("\"") + key + "\" must be a list of tables");
    for (int i = 1;; ++i) {
        lua_rawgeti(L, -1, i);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        if (!lua_istable(L, -1))
            d.fail(std::string("entry ") + std::to_string(i) + " of \"" + key + "\" must be a table");
        visit(lua_gettop(L));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

// Runs another command of the tool; its last argument is the file it
// writes, whose folder is made first.
void runCommand(const char* name, const std::vector<std::string>& args) {
    fs::create_directories(fs::path(args.back()).parent_path());
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (findCommand(name)->run(static_cast<int>(args.size()), argv.data()) != 0)
        throw lang::Exception(lang::Format("tvhtool {0} failed", name));
}

// Runs an outside program (no shell) in folder and waits for it.
void runProgram(const std::vector<std::string>& args, const fs::path& folder) {
    pid_t child = fork();
    if (child < 0)
        throw lang::IOException(lang::Format("Cannot start {0}", args[0].c_str()));
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (chdir(folder.c_str()) == 0)
            execvp(argv[0], argv.data());
        std::perror(args[0].c_str());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw lang::Exception(lang::Format("{0} failed (exit status {1})", args[0].c_str(),
                                           static_cast<double>(WIFEXITED(status) ? WEXITSTATUS(status) : -1)));
}

std::vector<fs::path> luaFiles(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw lang::FileNotFoundException(lang::Format("{0}: no such folder", folder.string().c_str()));
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && e.path().extension() == ".lua")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Throws with the interpreter's "name:line: message" when the text does not compile.
void checkCompiles(const std::vector<uint8_t>& text, const std::string& name) {
    lua_State* L = luaL_newstate();
    if (!L)
        throw lang::Exception(lang::Format("Cannot create a Lua interpreter"));
    int status = luaL_loadbuffer(L, reinterpret_cast<const char*>(text.data()), text.size(), ("@" + name).c_str());
    std::string message = status == 0 ? "" : lua_tostring(L, -1);
    lua_close(L);
    if (status != 0)
        throw lang::Exception(lang::Format("{0}", message.c_str()));
}

class Build {
public:
    // Absolute, because outside programs run in SRC while the paths they are
    // given were made relative to where the tool started.
    Build(const fs::path& src, const fs::path& out)
        : m_src(fs::absolute(src)), m_out(fs::absolute(out)), m_d((src / "build.lua").string()),
          m_cache(m_out / ".tvhtool-cache") {}

    void run();

private:
    fs::path m_src, m_out, m_data;
    LuaDescription m_d;
    BuildCache m_cache;

    std::string relativeToSrc(const fs::path& p) const { return fs::relative(p, m_src).generic_string(); }
    // "{src}", "{out}" and "{data}" in a command's arguments.
    std::string expand(std::string text) const;

    void prepareDataFolder();
    void scripts();
    void levels();
    void copies();
    void drawSprites(const fs::path& from, const fs::path& images, const std::string& sheet);
    void sheets();
    void fonts();
    void texts();
    void commands();
    void bundle();
};

std::string Build::expand(std::string text) const {
    const std::pair<std::string, std::string> names[] = {
        {"{src}", m_src.string()}, {"{out}", m_out.string()}, {"{data}", m_data.string()}};
    for (const auto& [name, value] : names) {
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
            text.replace(at, name.size(), value);
    }
    return text;
}

void Build::prepareDataFolder() {
    std::error_code ec;
    if (fs::exists(m_data, ec)) {
        bool ours = fs::exists(m_data / BUILD_MARK, ec);
        if (!ours && !fs::is_empty(m_data, ec))
            throw lang::IOException(lang::Format("{0} exists and was not made by tvhtool build; remove it or build "
                                                 "into another folder",
                                                 m_data.string().c_str()));
        fs::remove_all(m_data, ec);
    }
    fs::create_directories(m_data);
    // Written first, so that a build that fails halfway may be run again.
    writeFileBytes(m_data / BUILD_MARK, {});
}

void Build::scripts() {
    lang::BlockCipher cipher;
    forEachEntry(m_d, "scripts", [&](int index) {
        Fields f(m_d, index);
        fs::path from = m_src / f.text("from"), to = m_data / f.text("to");
        int count = 0;
        for (const fs::path& file : luaFiles(from)) {
            std::vector<uint8_t> text = readFileBytes(file);
            checkCompiles(text, relativeToSrc(file));
            lang::Array<uint8_t> enc =
                cipher.encryptPadded(tvh::SCRIPT_KEY, text.data(), static_cast<int>(text.size()));
            writeFileBytes(to / fs::relative(file, from), std::vector<uint8_t>(enc.data(), enc.data() + enc.size()));
            ++count;
        }
        std::printf("scripts: %d from %s encrypted into %s\n", count, f.text("from").c_str(),
                    fs::relative(to, m_out).generic_string().c_str());
    });
}

void Build::levels() {
    forEachEntry(m_d, "levels", [&](int index) {
        Fields f(m_d, index);
        fs::path from = m_src / f.text("from"), to = m_data / f.text("to");
        std::vector<fs::path> files = luaFiles(from);
        for (const fs::path& file : files) {
            checkCompiles(readFileBytes(file), relativeToSrc(file));
            runCommand("level", {file.string(), (to / fs::relative(file, from)).string()});
        }
        std::printf("levels: %zu from %s made loadable in %s\n", files.size(), f.text("from").c_str(),
                    fs::relative(to, m_out).generic_string().c_str());
    });
}

void Build::copies() {
    forEachEntry(m_d, "copy", [&](int index) {
        Fields f(m_d, index);
        int count = transformTree(m_src / f.text("from"), m_data / f.text("to"),
                                  [](const fs::path&, const std::vector<uint8_t>& bytes) { return bytes; });
        std::printf("copy: %d files from %s\n", count, f.text("from").c_str());
    });
}

// Draws the sprites of the svg table on top of the stack into images, each
// SVG file of from at its size; a drawing whose file and size are as at the
// last build comes from the cache.
void Build::drawSprites(const fs::path& from, const fs::path& images, const std::string& sheet) {
    lua_State* L = m_d.state();
    int drawn = 0, kept = 0;
    for (lua_pushnil(L); lua_next(L, -2); lua_pop(L, 1)) {
        lua_rawgeti(L, -1, 1);
        lua_rawgeti(L, -2, 2);
        lua_rawgeti(L, -3, 3);
        if (lua_type(L, -5) != LUA_TSTRING || !lua_isstring(L, -3) || !lua_isnumber(L, -2) || !lua_isnumber(L, -1))
            m_d.fail("each svg entry must be name = { \"file.svg\", width, height [, pivotX, pivotY] }");
        std::string name = lua_tostring(L, -5), file = lua_tostring(L, -3);
        std::string width = std::to_string(lua_tointeger(L, -2)), height = std::to_string(lua_tointeger(L, -1));
        lua_pop(L, 3);
        std::string slot = sheet + "/" + name, png = name + ".png";
        std::string stamp = BuildCache::stamp({from / file}, width + " x " + height);
        if (m_cache.fresh(slot, stamp)) {
            ++kept;
        } else {
            m_cache.clear(slot);
            runProgram({"rsvg-convert", "-w", width, "-h", height, "-o", (m_cache.folder(slot) / png).string(),
                        (from / file).string()},
                       m_src);
            m_cache.keep(slot, stamp);
            ++drawn;
        }
        fs::copy_file(m_cache.folder(slot) / png, images / png, fs::copy_options::overwrite_existing);
        // Optional fourth and fifth numbers: the pivot, else the centre.
        lua_rawgeti(L, -1, 4);
        lua_rawgeti(L, -2, 5);
        if (lua_isnumber(L, -2) && lua_isnumber(L, -1)) {
            std::string pivot = std::to_string(lua_tointeger(L, -2)) + " " + std::to_string(lua_tointeger(L, -1));
            writeFileBytes(images / (name + ".pivot"), std::vector<uint8_t>(pivot.begin(), pivot.end()));
        }
        lua_pop(L, 2);
    }
    std::printf("svg: %d sprites drawn, %d unchanged since the last build\n", drawn, kept);
}

// A sheet's images are the PNGs of `from`, or, with an `svg` table of
// name = { file, width, height [, pivotX, pivotY] }, those SVG files of
// `from` drawn at that size.
void Build::sheets() {
    int count = 0;
    forEachEntry(m_d, "sheets", [&](int index) {
        Fields f(m_d, index);
        fs::path from = m_src / f.text("from");
        std::string padding = std::to_string(f.number("padding", 2));
        lua_State* L = m_d.state();
        lua_getfield(L, index, "svg");
        bool svg = lua_istable(L, -1);
        fs::path images = from;
        if (svg) {
            images = m_out / ".tvhtool-sprites";
            fs::remove_all(images);
            fs::create_directories(images);
            drawSprites(from, images, "sheet" + std::to_string(++count));
        }
        lua_pop(L, 1);
        runCommand("sheet", {"--padding", padding, images.string(), (m_data / f.text("to")).string()});
        if (svg)
            fs::remove_all(images);
    });
}

// The texts of the list under key of the table at index, or none when absent.
std::vector<std::string> textList(LuaDescription& d, int index, const char* key) {
    lua_State* L = d.state();
    lua_getfield(L, index, key);
    std::vector<std::string> items;
    if (!lua_isnil(L, -1) && !lua_istable(L, -1))
        d.fail(std::string("\"") + key + "\" must be a list of texts");
    for (int i = 1; lua_istable(L, -1); ++i) {
        lua_rawgeti(L, -1, i);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        if (lua_type(L, -1) != LUA_TSTRING)
            d.fail(std::string("\"") + key + "\" must be a list of texts");
        items.push_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return items;
}

void Build::fonts() {
    forEachEntry(m_d, "fonts", [&](int index) {
        Fields f(m_d, index);
        std::vector<std::string> args = {"--size", std::to_string(f.number("size", 16))};
        std::string face = f.text("face", "");
        if (!face.empty())
            args.insert(args.end(), {"--face", face});
        for (const std::string& range : textList(m_d, index, "ranges"))
            args.insert(args.end(), {"--range", range});
        std::string chars = f.text("chars", "");
        if (!chars.empty())
            args.insert(args.end(), {"--chars", chars});
        args.push_back((m_data / f.text("to")).string());
        runCommand("font", args);
    });
}

// A text group set is registered under its file's base name, which the
// scripts spell in capitals; a folder's files are named so that adding one
// needs no change here.
std::string setFileName(const fs::path& source) {
    std::string name = source.stem().string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name + ".dat";
}

void Build::texts() {
    forEachEntry(m_d, "texts", [&](int index) {
        Fields f(m_d, index);
        fs::path from = m_src / f.text("from"), to = m_data / f.text("to");
        std::error_code ec;
        if (!fs::is_directory(from, ec)) {
            runCommand("texts", {from.string(), to.string()});
            return;
        }
        std::vector<fs::path> files = luaFiles(from);
        for (const fs::path& file : files)
            runCommand("texts", {file.string(), (to / setFileName(file)).string()});
        std::printf("texts: %zu sets from %s\n", files.size(), f.text("from").c_str());
    });
}

// With inputs (files or folders of SRC) and output (the folder below the
// data folder the program fills), a program whose inputs and arguments are
// as at the last build is not run again: its output comes from the cache.
void Build::commands() {
    int count = 0;
    forEachEntry(m_d, "run", [&](int index) {
        lua_State* L = m_d.state();
        std::vector<std::string> args;
        for (int i = 1;; ++i) {
            lua_rawgeti(L, index, i);
            bool end = lua_isnil(L, -1);
            if (!end && lua_type(L, -1) != LUA_TSTRING)
                m_d.fail("each \"run\" entry must be a list of texts");
            if (!end)
                args.push_back(expand(lua_tostring(L, -1)));
            lua_pop(L, 1);
            if (end)
                break;
        }
        if (args.empty())
            m_d.fail("a \"run\" entry is empty");
        std::string slot = "run" + std::to_string(++count);
        std::vector<fs::path> inputs;
        for (const std::string& input : textList(m_d, index, "inputs"))
            inputs.push_back(m_src / input);
        std::string output = Fields(m_d, index).text("output", "");
        if (inputs.empty() || output.empty()) {
            runProgram(args, m_src);
            std::printf("run: %s\n", args[0].c_str());
            return;
        }
        std::string joined;
        for (const std::string& a : args)
            joined += a + "\n";
        std::string stamp = BuildCache::stamp(inputs, joined);
        bool fresh = m_cache.fresh(slot, stamp);
        if (!fresh) {
            runProgram(args, m_src);
            std::error_code ec;
            if (!fs::is_directory(m_data / output, ec))
                throw lang::Exception(lang::Format("{0} made no folder \"{1}\" in the data folder, which the "
                                                   "description names as its output",
                                                   args[0].c_str(), output.c_str()));
            m_cache.clear(slot);
            fs::copy(m_data / output, m_cache.folder(slot), fs::copy_options::recursive);
            m_cache.keep(slot, stamp);
        } else {
            fs::create_directories(m_data / output);
            fs::copy(m_cache.folder(slot), m_data / output,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        std::printf("run: %s%s\n", args[0].c_str(), fresh ? " (inputs unchanged: its output from the last build)" : "");
    });
}

// The data folder becomes data files and bundleIndex.idx in its place.
void Build::bundle() {
    fs::path staging = m_out / ".tvhtool-bundle";
    fs::remove_all(staging);
    fs::remove(m_data / BUILD_MARK);
    fs::rename(m_data, staging);
    fs::create_directories(m_data);
    runCommand("bundle", {staging.string(), m_data.string()});
    fs::remove_all(staging);
    writeFileBytes(m_data / BUILD_MARK, {});
}

void Build::run() {
    std::error_code ec;
    if (fs::equivalent(m_src, m_out, ec))
        throw lang::Exception(lang::Format("tvhtool build writes OUT apart from SRC; give another OUT"));
    Fields top(m_d, LUA_GLOBALSINDEX);
    m_data = m_out / top.text("data", "data");
    if (fs::exists(m_data, ec) && fs::equivalent(m_data, m_src, ec))
        throw lang::Exception(lang::Format("The data folder would replace SRC; give another OUT"));
    fs::create_directories(m_out);
    prepareDataFolder();
    writeFileBytes(m_out / "config.lua", readFileBytes(m_src / top.text("config", "config.lua")));
    scripts();
    levels();
    copies();
    sheets();
    fonts();
    texts();
    commands();
    lua_getglobal(m_d.state(), "bundle");
    bool bundled = lua_toboolean(m_d.state(), -1);
    lua_pop(m_d.state(), 1);
    if (bundled)
        bundle();
    std::printf("%s: built from %s; run it with tarvenholt %s\n", m_out.string().c_str(), m_src.string().c_str(),
                (m_out / "config.lua").string().c_str());
}

} // namespace

int runBuild(int argc, char** argv) {
    if (argc != 2 || argv[0][0] == '-' || argv[1][0] == '-')
        return usageError(*findCommand("build"));
    Build(argv[0], argv[1]).run();
    return 0;
}

} // namespace tvhtool
