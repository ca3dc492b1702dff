#include "gamelayer/app/ScriptCheck.h"

#include "framework/ConfigReader.h"
#include "gamelayer/ScriptApi.h"
#include "gamelayer/data/EncryptedFile.h"
#include "gamelayer/app/EngineCallbacks.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileBundle.h"
#include "lang/Throwable.h"
#include "lua/LuaState.h"
#include "tvh/DataKeys.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Builds the stand-in of the game object from the tables the scripts are
// given and the names of the native functions; run in the globals, with
// checkGame and checkNames set there for the moment.
const char* const SANDBOX = R"(
local game, names = checkGame, checkNames
checkGame, checkNames = nil, nil
local function standIn() end
local anyFunction = { __index = function() return standIn end }
for _, name in ipairs(names) do game[name] = standIn end
game._G = _G
game.this = game
game.res = setmetatable({}, anyFunction)
game.particles = setmetatable({}, anyFunction)
for _, key in ipairs({ "keyPressed", "keyReleased", "keyHold", "multitouchSweep", "objects", "clippedText",
                       "highscores", "settings", "touches" }) do
    game[key] = {}
end
game.cursor = { x = 0, y = 0 }
game.multitouchZoom = { zoomCoolingTime = -1 }
game.touchcount = 0
)";

// These run in this order against one game table. starLimits.lua runs into a table of its own,
// which is stored as game.starTable before the next two run.
const char* const START_UP_SCRIPTS[] = {"starLimits.lua", "loadlist.lua", "gamelogic.lua"};

template <class T>
void addNames(const lua::FunctionList<T>& table, std::vector<std::string>& names) {
    for (const lua::Function<T>& f : table)
        names.push_back(f.name);
}

// Called only from inside catch(...) handlers. lang::Throwable is tried before std::exception. A
// rethrown object of any other type leaves this function and the handler that called it.
std::string messageOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const lang::Throwable& e) {
        return e.getMessage().c_str();
    } catch (const std::exception& e) {
        return e.what();
    }
}

// "a/b/" + "c" without doubled or missing slashes; "" stays "".
std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// Holds the state of one check. m_result and m_failed only ever grow, so each instance serves a
// single run().
class Checker {
public:
    explicit Checker(const std::string& folder) : m_folder(folder) {}

    ScriptCheckResult run();

private:
    std::string m_folder;
    // Filled by readConfig. Its dataPath and scriptPath prefix every script path, so it must be
    // read before scripts() or runStartUp.
    framework::StartupConfig m_config;
    // Stays null unless bundledScripts loads an index. runStartUp looks into it for start-up
    // scripts that are not loose files.
    lang::Ptr<io::FileBundle> m_bundle;
    ScriptCheckResult m_result;
    // Scripts that did not decrypt or compile.
    std::set<std::string> m_failed;

    // Only file system calls get the checked folder as a prefix. Messages and m_failed keep the
    // relative form.
    std::string path(const std::string& relative) const { return join(m_folder, relative); }
    std::string dataFolder() const { return m_config.dataPath.c_str(); }
    // Scripts resolve against the data folder, as the engine resolves them.
    std::string scriptFolder() const { return (m_config.dataPath + m_config.scriptPath).c_str(); }

    bool readConfig();
    std::vector<std::string> scripts();
    std::vector<std::string> bundledScripts(const std::string& index);
    bool decrypt(const std::string& relative, lang::Array<uint8_t>& text);
    void compile(const std::string& relative);
    void runStartUp();
    void checkCallbacks(lua::LuaTable& game);
};

// Any failure here becomes a problem and stops run, because without the config no data or script
// folder is known.
bool Checker::readConfig() {
    try {
        framework::ConfigReader::readFile(path("config.lua").c_str(), m_config);
        return true;
    } catch (...) {
        m_result.problems.push_back("config.lua: " + messageOf(std::current_exception()));
        return false;
    }
}

// Relative paths of every script of the game: the loose .lua files below the
// data folder, and those its bundle holds.
std::vector<std::string> Checker::scripts() {
    std::vector<std::string> found;
    std::error_code error;
    // Relative paths are rebuilt as dataPath plus the path below the data folder. For example,
    // dataPath "data/" and the file data/scripts/a.lua give "data/scripts/a.lua".
    fs::path data = path(dataFolder());
    // The error_code overloads end the walk on the first error instead of throwing, so a missing
    // data folder just yields no loose scripts.
    for (fs::recursive_directory_iterator it(data, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file() || it->path().extension() != ".lua")
            continue;
        std::string relative = join(dataFolder(), fs::relative(it->path(), data).generic_string());
        // Since relative carries the dataPath prefix, this matches only when dataPath is empty.
        if (relative != "config.lua")
            found.push_back(relative);
    }
    std::string index = join(dataFolder(), "bundleIndex.idx");
    if (fs::exists(path(index))) {
        for (const std::string& name : bundledScripts(index))
            found.push_back(name);
    }
    // A script that is both loose and bundled is listed once. Sorting also fixes the order in
    // which compile reports problems.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// The bundle's index is groups of four tokens (data file, file name, offset,
// size) between commas and line ends; reading goes through the bundle from
// here on, as it does in the program.
std::vector<std::string> Checker::bundledScripts(const std::string& index) {
    std::vector<std::string> names;
    try {
        // The bundle is installed so that the file streams behind later decrypt calls find bundled
        // files. If loading throws, the index is reported and the check goes on with loose files
        // only.
        m_bundle = new io::FileBundle();
        m_bundle->load(path(dataFolder()).c_str(), path(index).c_str());
        io::FileBundle::install(m_bundle.get());
    } catch (...) {
        m_result.problems.push_back(index + ": " + messageOf(std::current_exception()));
        m_bundle = nullptr;
        return names;
    }
    std::ifstream in(path(index));
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> tokens;
    std::string token;
    // The appended "\n" flushes the last token when the file has no final line break. Empty
    // tokens, such as those from "\r\n" or ",,", are dropped, so the groups of four line up only
    // when no field is empty.
    for (char c : text.str() + "\n") {
        if (c == ',' || c == '\n' || c == '\r') {
            if (!token.empty())
                tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    // Position 1 of each group is the file name. For example, the tokens d0, a.lua, 0, 120 yield
    // "a.lua", which is then joined to the data folder.
    for (size_t i = 1; i < tokens.size(); i += 4) {
        std::string name = tokens[i];
        // A name has to be longer than the suffix, so a bare ".lua" is skipped.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lua") == 0)
            names.push_back(join(dataFolder(), name));
    }
    return names;
}

// Any read or decryption failure becomes one problem naming the script. The caller decides whether
// to mark the script as failed.
bool Checker::decrypt(const std::string& relative, lang::Array<uint8_t>& text) {
    try {
        text = EncryptedFile::readDecrypted(path(relative).c_str(), tvh::SCRIPT_KEY);
        return true;
    } catch (...) {
        m_result.problems.push_back(relative + ": cannot be read as an encrypted script (" +
                                    messageOf(std::current_exception()) + "); tvhtool build encrypts scripts");
        return false;
    }
}

// Each script compiles in a fresh LuaState, so no script sees another's globals. syntaxError
// returns an empty string when the text compiles.
void Checker::compile(const std::string& relative) {
    lang::Array<uint8_t> text;
    if (!decrypt(relative, text)) {
        m_failed.insert(relative);
        return;
    }
    lua::LuaState state;
    io::ByteArrayInputStream in(text.data(), text.size());
    // The "@" prefix makes Lua name the chunk by its file in error messages.
    lang::String error = state.syntaxError(&in, ("@" + relative).c_str());
    if (error.empty()) {
        ++m_result.scriptsCompiled;
    } else {
        m_result.problems.push_back(error.c_str());
        m_failed.insert(relative);
    }
}

void Checker::runStartUp() {
    lua::LuaState state;
    lua::LuaTable game = state.newTable();
    lua::LuaTable names = state.newTable();
    int index = 0;
    for (const std::string& name : ScriptCheck::gameFunctionNames())
        names.setString(++index, name.c_str());
    state.globals().setTable("checkGame", game);
    state.globals().setTable("checkNames", names);
    io::ByteArrayInputStream sandbox(SANDBOX, static_cast<int>(std::char_traits<char>::length(SANDBOX)));
    state.runChunk(&sandbox, "=sandbox");
    // Screen size and configured paths are set after the sandbox, so start-up scripts that read
    // them at their top level see the configured values.
    game.setNumber("screenWidth", m_config.width);
    game.setNumber("screenHeight", m_config.height);
    const std::pair<const char*, const lang::String*> paths[] = {
        {"imagePath", &m_config.imagePath},    {"fontPath", &m_config.fontPath},
        {"audioPath", &m_config.audioPath},    {"localizationPath", &m_config.localizationPath},
        {"levelPath", &m_config.levelPath},    {"scriptPath", &m_config.scriptPath},
        {"deviceModel", &m_config.deviceModel}};
    for (const auto& [key, value] : paths)
        game.setString(key, *value);

    size_t problemsBefore = m_result.problems.size();
    for (const char* file : START_UP_SCRIPTS) {
        std::string relative = join(scriptFolder(), file);
        // A start-up script counts as present when it is a loose file or the bundle holds it. A
        // missing one is a problem, but the others still run.
        if (!fs::exists(path(relative)) && !(m_bundle && m_bundle->contains(path(relative).c_str()))) {
            m_result.problems.push_back(relative + ": missing; the engine loads it at start-up");
            continue;
        }
        // A script that did not decrypt or compile has been reported already.
        lang::Array<uint8_t> text;
        if (!decrypt(relative, text) || m_failed.count(relative))
            continue;
        lua::LuaTable starTable = state.newTable();
        // starLimits.lua runs into starTable and is stored as game.starTable, even when it throws.
        // The other two run into game itself, so functions they define at top level land where
        // checkCallbacks looks.
        bool own = std::string(file) == "starLimits.lua";
        io::ByteArrayInputStream in(text.data(), text.size());
        try {
            state.runChunk(&in, ("@" + relative).c_str(), own ? &starTable : &game);
        } catch (...) {
            m_result.problems.push_back(messageOf(std::current_exception()));
        }
        if (own)
            game.setTable("starTable", starTable);
    }
    // Callbacks are counted only when this loop added no problem and none of the three scripts
    // failed earlier. A partly run script would leave callbacks missing for an unrelated reason.
    bool startUpFailed = m_result.problems.size() > problemsBefore ||
                         std::any_of(std::begin(START_UP_SCRIPTS), std::end(START_UP_SCRIPTS),
                                     [this](const char* f) { return m_failed.count(join(scriptFolder(), f)) > 0; });
    if (startUpFailed)
        m_result.notes.push_back("Callbacks not checked: a start-up script has a problem");
    else
        checkCallbacks(game);
}

// A missing callback is a problem when every game needs it. Otherwise it is a note, e.g. one
// ending with "; only games that use that feature need it)".
void Checker::checkCallbacks(lua::LuaTable& game) {
    for (int i = 0; i < ENGINE_CALLBACK_COUNT; ++i) {
        const EngineCallback& callback = ENGINE_CALLBACKS[i];
        if (game.typeOf(callback.name) == lua::LuaType::Function) {
            ++m_result.callbacksDefined;
            continue;
        }
        std::string text = std::string("Script function '") + callback.name +
                           "' is not defined (called by the engine " + callback.when;
        if (callback.everyGame)
            m_result.problems.push_back(text + ")");
        else
            m_result.notes.push_back(text + "; only games that use that feature need it)");
    }
}

// Returns early when the folder is absent or config.lua fails. Otherwise every script is compiled
// before start-up runs, so m_failed is complete when runStartUp reads it.
ScriptCheckResult Checker::run() {
    if (!fs::is_directory(m_folder)) {
        m_result.problems.push_back(m_folder + ": no such folder");
        return m_result;
    }
    if (!readConfig())
        return m_result;
    for (const std::string& script : scripts())
        compile(script);
    runStartUp();
    return m_result;
}

} // namespace

ScriptCheckResult ScriptCheck::run(const std::string& folder) {
    // The checker's bundle, if the game has one, uninstalls itself with it.
    return Checker(folder).run();
}

// The tables GameLua::registerApi registers, in its order.
std::vector<std::string> ScriptCheck::gameFunctionNames() {
    std::vector<std::string> names;
    addNames(GAME_HOST_FUNCTIONS, names);
    addNames(VERSION_FUNCTIONS, names);
    addNames(SERVICE_FUNCTIONS, names);
    addNames(WORLD_OBJECT_FUNCTIONS, names);
    addNames(JOINT_FUNCTIONS, names);
    addNames(DRAWING_FUNCTIONS, names);
    addNames(LEVEL_FUNCTIONS, names);
    addNames(VIEW_FUNCTIONS, names);
    addNames(THEME_FUNCTIONS, names);
    addNames(GAME_DRAWING_FUNCTIONS, names);
    addNames(TRAJECTORY_FUNCTIONS, names);
    addNames(TEXT_CLIPPER_FUNCTIONS, names);
    addNames(PARTICLE_FUNCTIONS, names);
    return names;
}
