// The native object the game scripts live in: its table is the environment of
// every game script, and the engine's API is registered on it.
//
// The script API is registered in one place, GameLua::registerApi
// (GameLuaBinding.cpp): the host's own function table, the platform
// services' and those of the components GameLua owns (version check, world
// objects, joints, direct drawing, levels, view, particles, themes, game
// pass, trails, text clipping), each a static table beside its component
// and all declared in ScriptApi.h. docs/api/script-api.txt lists every
// function; a test holds the registered names to that list.
#pragma once

#include "gamelayer/app/ServiceStubs.h"
#include "lang/Array.h"
#include "lang/String.h"
#include "lua/LuaObject.h"
#include "pf/VideoPlayerObserver.h"
#include "pf/WebViewObserver.h"
#include "tvh/DataKeys.h"

#include <cstdint>
#include <memory>

namespace game {
class Resources;
}
namespace gr {
class Context;
}
namespace pf {
class VideoPlayer;
class WebView;
}

class GameApp;
class GameDrawing;
class GameView;
class MaskedImage;
class TextClipper;
class Themes;
class Trajectories;
class PhysicsStep;
class DirectDrawing;
class Joints;
class ContactListener;
class LevelLoader;
class Particles;
class VersionCheck;
class WorldObjects;

class GameLua : public lua::LuaObject, public pf::VideoPlayerObserver, public pf::WebViewObserver {
public:
    // The title the news page must carry for the scripts to see it as loaded.
    static constexpr const char* NEWS_PAGE_TITLE = "Vantorn News [hjsdu]";
    static constexpr const char* SETTINGS_FILE = "settings.lua";
    static constexpr const char* HIGHSCORES_FILE = "highscores.lua";

    // Builds the environment (tables, API, keys, screen size), loads the
    // persistent tables and creates the video player. state, app and context
    // must outlive this object.
    GameLua(lua::LuaState* state, GameApp* app, gr::Context* context);
    // Saves settings to "settings.lua" first, unless saveSettingsAtShutdown
    // already ran. A failure here (the run is already ending on an error, or
    // the host never called it) only goes to the debug output.
    ~GameLua() override;

    GameLua(const GameLua&) = delete;
    GameLua& operator=(const GameLua&) = delete;

    // Reads, decrypts and runs a script. With a table name the script gets a
    // fresh table as its environment, stored here under the name; with an empty
    // name it runs in this table. Failures are reported and loading goes on.
    void loadScriptIntoTable(const lang::String& path, const lang::String& tableName);
    // Runs gamelogic.lua in this table and calls its updateValues. Failures are
    // reported and start-up goes on.
    void loadGameLogic(const lang::String& path);
    bool gameLogicLoaded() const { return m_gameLogicLoaded; }

    // The save of settings when the game ends. Throws the save's failure; the
    // previous file is then left as it was, and it is not tried again.
    void saveSettingsAtShutdown();

    // One frame before drawing: screen size, zoom level, touches, version-check
    // results, the script's update(dt, dt), then the in-game particles while
    // physics is enabled. Script errors propagate.
    void update(float dt);
    // The script's draw(). Script errors propagate.
    void draw();

    // 0x00RRGGBB.
    uint32_t backgroundColour() const { return m_background; }

    WorldObjects& worldObjects() { return *m_world; }
    PhysicsStep& physicsStep() { return *m_physics; }
    Joints& joints() { return *m_joints; }
    ContactListener& contacts() { return *m_contacts; }
    LevelLoader& levels() { return *m_levels; }
    GameView& view() { return *m_view; }
    Particles& particles() { return *m_particles; }
    VersionCheck& versionCheck() { return *m_version; }
    Themes& themes() { return *m_themes; }
    Trajectories& trajectories() { return *m_trajectories; }
    MaskedImage& maskedImage() { return *m_masked; }
    TextClipper& textClipper() { return *m_clipper; }
    GameDrawing& gameDrawing() { return *m_gameDrawing; }

    // The registry every drawing component and the world resolve names through.
    void setResources(game::Resources* resources);

    lua::LuaTable& keyPressedTable() { return m_keyPressed; }
    lua::LuaTable& keyReleasedTable() { return m_keyReleased; }
    lua::LuaTable& keyHoldTable() { return m_keyHold; }
    lua::LuaTable& cursorTable() { return m_cursor; }
    lua::LuaTable& multitouchSweepTable() { return m_multitouchSweep; }
    lua::LuaTable& multitouchZoomTable() { return m_multitouchZoom; }

    // Data paths as the scripts give them, made usable: the application's
    // data directory followed by the path. An absolute path is taken as it is.
    lang::String resolve(const lang::String& path) const;

    const uint8_t* scriptKey() const { return m_scriptKey; }
    const uint8_t* saveKey() const { return m_saveKey; }

    // Host functions of the API table.
    void requestExit();
    void print(lang::String text);
    void setBGColor(float r, float g, float b);
    void captureMouse(bool on);
    bool isMouseCaptured();
    void setFullScreenMode(bool on);
    void setResolution(float width, float height);
    bool isInFullScreenMode();
    void setIsMultitouchMouseWheelSimulationEnabled(bool on);
    bool doesMouseClickSetsTouchCount();
    void enableSmoothZooming(bool on);
    void saveLuaFile(lang::String fileName, lang::String tableName, bool toApplicationData);
    void throwException(lang::String text);
    void setGameOn(bool on);
    bool checkForLuaFile(lang::String path);
    void unlockAchievement(lang::String a, lang::String b);
    void createVantornNews(float x, float y, float width, float height);
    void destroyVantornNews();
    void loadVantornNewsContent(lang::String address);
    void reloadVantornNewsContent();
    void showVantornNews();
    void hideVantornNews();
    void playVideo(lang::String path);
    void printGlobals();
    // loadLuaFileToObject: runs the script in a new object table (keys 0,
    // "_G", "this", and "gamelua" for this table) stored as target[key].
    // Failures are reported and loading goes on.
    void loadScriptIntoObject(const lang::String& path, lua::LuaTable& target, const lang::String& key);

    // VideoPlayerObserver
    void videoFinished() override;
    // WebViewObserver
    void webViewPageLoaded(bool loaded, const lang::String& title, void* data) override;
    int webViewQuery() override { return 2; }
    void webViewNotification() override {}

private:
    lua::LuaState* m_state;
    GameApp* m_app;
    gr::Context* m_context;

    lua::LuaTable m_keyPressed;
    lua::LuaTable m_keyReleased;
    lua::LuaTable m_keyHold;
    lua::LuaTable m_cursor;
    lua::LuaTable m_multitouchSweep;
    lua::LuaTable m_multitouchZoom;
    lua::LuaTable m_objects;
    lua::LuaTable m_clippedText;

    // The physics world with its objects, and the per-frame step and sync
    // (declared after m_objects, which they write into).
    std::unique_ptr<WorldObjects> m_world;
    std::unique_ptr<PhysicsStep> m_physics;
    // drawRect, drawLine2D, setRenderState.
    std::unique_ptr<DirectDrawing> m_drawing;
    // Joints, the world's contact listener and filter, and level loading.
    std::unique_ptr<Joints> m_joints;
    std::unique_ptr<ContactListener> m_contacts;
    std::unique_ptr<LevelLoader> m_levels;
    // The camera and scale state of the drawing passes.
    std::unique_ptr<GameView> m_view;
    // The game's sprite particles, and the scripts' `particles` table with
    // the functions that reach them.
    std::unique_ptr<Particles> m_particles;
    lua::LuaObject m_particlesObject;
    // Its worker thread posts results that update() delivers.
    std::unique_ptr<VersionCheck> m_version;
    // Sky, ground and the parallax layers with their decoration sprites.
    std::unique_ptr<Themes> m_themes;
    // The launch trails and puffs of the current and the previous shot.
    std::unique_ptr<Trajectories> m_trajectories;
    // The textured objects of one z order, drawn in one primitive.
    lang::Ptr<MaskedImage> m_masked;
    // The game pass: objects by z order, the trails, the masked-image batch.
    std::unique_ptr<GameDrawing> m_gameDrawing;
    // clipText into m_clippedText.
    std::unique_ptr<TextClipper> m_clipper;

    uint32_t m_background = 0;
    uint8_t m_scriptKey[tvh::DATA_KEY_SIZE];
    uint8_t m_saveKey[tvh::DATA_KEY_SIZE];

    bool m_gameLogicLoaded = false;
    bool m_settingsSaved = false;

    lang::Ptr<pf::WebView> m_news;
    lang::Ptr<pf::VideoPlayer> m_videoPlayer;

    ServiceStubs m_services;

    void registerApi();
    void publishTouches();
    void deliverVersionResults();
    // gameVersionNumber as text (a string or a number), or the default.
    lang::String gameVersionText() const;
    void runScript(const lang::String& path, const lang::String& chunkName, const lua::LuaTable* env);
};
