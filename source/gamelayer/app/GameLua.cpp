/*
 * Builds and runs the table the game scripts live in. The constructor creates the components in
 * declaration order, links them, registers the API, installs the shared tables and loads the
 * persistent ones. Scripts are then loaded through reportFailures, and update and draw run the
 * script each frame. The host functions forward to the application and the operating-system layer,
 * and the destructor saves settings unless the host already did.
 */
#include "gamelayer/app/GameLua.h"

#include "framework/OSInterface.h"
#include "gamelayer/physics/ContactListener.h"
#include "gamelayer/drawing/DirectDrawing.h"
#include "gamelayer/data/EncryptedFile.h"
#include "gamelayer/app/EngineCallbacks.h"
#include "gamelayer/app/GameApp.h"
#include "gamelayer/drawing/GameDrawing.h"
#include "gamelayer/drawing/GameView.h"
#include "gamelayer/physics/Joints.h"
#include "gamelayer/data/LevelLoader.h"
#include "gamelayer/drawing/MaskedImage.h"
#include "gamelayer/drawing/Particles.h"
#include "gamelayer/data/PersistentTables.h"
#include "gamelayer/physics/PhysicsStep.h"
#include "gamelayer/version/VersionCheck.h"
#include "gamelayer/drawing/TextClipper.h"
#include "gamelayer/drawing/Themes.h"
#include "gamelayer/drawing/Trajectories.h"
#include "gamelayer/physics/WorldObjects.h"
#include "game/Resources.h"
#include "gr/Context.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileInputStream.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"
#include "lua/LuaState.h"
#include "pf/VideoPlayer.h"
#include "pf/WebView.h"

#include <cstring>
#include <exception>

namespace {

// Script loading reports a failure in the Abort/Retry/Ignore box and goes on;
// errors that are not ours get the same treatment. With a path, the file that
// failed to load is named on the debug output first.
template <class Body>
void reportFailures(const lang::String* path, Body body) {
    // lang::Throwable is caught first and reports itself. Any other std::exception is wrapped in a
    // lang::Exception carrying what(). Exceptions of other types pass through to the caller.
    try {
        body();
    } catch (const lang::Throwable& e) {
        if (path)
            lang::debugPrint("Unable to load lua file %s\n", path->c_str());
        e.report();
    } catch (const std::exception& e) {
        if (path)
            lang::debugPrint("Unable to load lua file %s\n", path->c_str());
        lang::Exception(lang::Format("{0}", e.what())).report();
    }
}

// The negated test sends zero, negatives and NaN to 0. Values above 255 are capped, and fractions
// are kept for the later truncation.
float clampColour(float v) {
    if (!(v > 0))
        return 0;
    return v > 255 ? 255 : v;
}

} // namespace

// Each component takes references only to members declared before it, such as the world and
// objects table, the physics step, joints, contacts and view, so the header's declaration order is
// what keeps these references valid.
GameLua::GameLua(lua::LuaState* state, GameApp* app, gr::Context* context)
    : LuaObject(state), m_state(state), m_app(app), m_context(context), m_keyPressed(state), m_keyReleased(state),
      m_keyHold(state), m_cursor(state), m_multitouchSweep(state), m_multitouchZoom(state), m_objects(state),
      m_clippedText(state), m_world(std::make_unique<WorldObjects>(state, m_objects)),
      m_physics(std::make_unique<PhysicsStep>(*m_world, *this)), m_drawing(std::make_unique<DirectDrawing>(context)),
      m_joints(std::make_unique<Joints>(*m_world, m_objects)),
      m_contacts(std::make_unique<ContactListener>(*m_world, *this, m_objects)),
      m_levels(std::make_unique<LevelLoader>(
          state, *this, *m_world, *m_physics, *m_joints, *m_contacts,
          [this](const lang::String& path) { return resolve(path); }, m_scriptKey)),
      m_view(std::make_unique<GameView>(*m_world, app)),
      m_particles(std::make_unique<Particles>(*this, *m_view, context, nullptr)), m_particlesObject(state),
      m_version(std::make_unique<VersionCheck>([this] { return gameVersionText(); })),
      m_themes(std::make_unique<Themes>(context, *m_view, *m_drawing, *this,
                                        [this](float r, float g, float b) { setBGColor(r, g, b); })),
      m_trajectories(std::make_unique<Trajectories>()), m_masked(new MaskedImage(context)),
      m_gameDrawing(std::make_unique<GameDrawing>(context, *m_view, *m_world, *m_trajectories, *m_masked)),
      m_clipper(std::make_unique<TextClipper>(m_clippedText)) {
    // These links go on after construction because the world is built before the joints and
    // contacts it calls into.
    m_world->setJointLinks(m_joints.get());
    m_world->setContactHandlers(m_contacts.get(), m_contacts.get());
    // A script error in a contact callback is kept until Step has returned.
    m_physics->setAfterWorldStep([contacts = m_contacts.get()] { contacts->rethrowPendingError(); });
    // A level starts without the last one's trails and particles.
    m_levels->setLevelReset([trails = m_trajectories.get(), particles = m_particles.get()] {
        trails->clear();
        particles->clear();
    });
    // The game pass gets the particle system only after both exist.
    m_gameDrawing->setParticles(m_particles.get());
    // The API and call contexts are in place before any script can run in this table.
    registerApi();
    registerCallContexts(*state);

    // The keys are copied into members whose addresses scriptKey() and saveKey() hand out.
    std::memcpy(m_scriptKey, tvh::SCRIPT_KEY, sizeof m_scriptKey);
    std::memcpy(m_saveKey, tvh::SAVE_KEY, sizeof m_saveKey);

    // These are the start-up values; update() rewrites them every frame.
    setNumber("screenWidth", m_context->width());
    setNumber("screenHeight", m_context->height());
    setTable("keyPressed", m_keyPressed);
    setTable("keyReleased", m_keyReleased);
    setTable("keyHold", m_keyHold);
    setTable("cursor", m_cursor);
    setTable("multitouchSweep", m_multitouchSweep);
    setTable("multitouchZoom", m_multitouchZoom);
    m_multitouchZoom.setNumber("zoomCoolingTime", -1);
    setTable("clippedText", m_clippedText);
    setTable("objects", m_objects);

    // Both tables are read with the save key before any script runs, so scripts find them at load
    // time.
    setTable("highscores", PersistentTables::load(m_state, HIGHSCORES_FILE, m_saveKey));
    setTable("settings", PersistentTables::load(m_state, SETTINGS_FILE, m_saveKey));

    m_videoPlayer = new pf::VideoPlayer();
}

GameLua::~GameLua() {
    // m_settingsSaved is set before the save in saveSettingsAtShutdown, so a save that already
    // failed there is not retried here. Both exception families are caught so the destructor never
    // throws.
    if (!m_settingsSaved) {
        try {
            saveSettingsAtShutdown();
        } catch (const lang::Throwable& e) {
            lang::debugPrint("Saving settings failed: %s\n", e.getMessage().c_str());
        } catch (const std::exception& e) {
            lang::debugPrint("Saving settings failed: %s\n", e.what());
        }
    }
    // The observer is cleared so the web view holds no pointer to this object once it is gone.
    if (m_news)
        m_news->setObserver(nullptr);
}

void GameLua::saveSettingsAtShutdown() {
    // The flag is set before saving, so a throwing save still counts as done.
    m_settingsSaved = true;
    saveLuaFile(SETTINGS_FILE, "settings", true);
}

void GameLua::setResources(game::Resources* resources) {
    m_world->setResources(resources);
    m_themes->setResources(resources);
    m_gameDrawing->setResources(resources);
    m_particles->setSprites(resources);
    m_clipper->setResources(resources);
}

lang::String GameLua::resolve(const lang::String& path) const {
    // No separator is inserted, so "levels/a.lua" becomes the data directory immediately followed
    // by "levels/a.lua".
    if (path.startsWith("/"))
        return path;
    return m_app->dataDirectory() + path;
}

void GameLua::runScript(const lang::String& path, const lang::String& chunkName, const lua::LuaTable* env) {
    // The whole file is decrypted into memory and run from a byte stream.
    lang::Array<uint8_t> text = EncryptedFile::readDecrypted(resolve(path), m_scriptKey);
    io::ByteArrayInputStream in(text.data(), text.size());
    // "@" marks the chunk as a file: Lua's messages then read "path:line:".
    m_state->runChunk(&in, "@" + chunkName, env);
}

void GameLua::loadScriptIntoTable(const lang::String& path, const lang::String& tableName) {
    reportFailures(&path, [&] {
        // The table is stored only after the script ran, so a failing script leaves nothing under
        // the name.
        if (tableName.empty()) {
            runScript(path, path, this);
        } else {
            lua::LuaTable table(m_state);
            runScript(path, path, &table);
            setTable(tableName, table);
        }
    });
}

void GameLua::loadGameLogic(const lang::String& path) {
    // There is no path, so no file is named; m_gameLogicLoaded becomes true only if both the
    // script and updateValues succeed.
    reportFailures(nullptr, [&] {
        runScript(path, path, this);
        call("updateValues");
        m_gameLogicLoaded = true;
    });
}

void GameLua::update(float dt) {
    m_app->startFrameAudio();

    setNumber("screenWidth", m_context->width());
    setNumber("screenHeight", m_context->height());

    // zoomLevel moves by half the zoom change: a zoom going from 1 to 1.4 raises zoomLevel by 0.2.
    if (m_app->zoom() != m_app->previousZoom()) {
        double level = getDouble("zoomLevel");
        setNumber("zoomLevel", level + (m_app->zoom() - m_app->previousZoom()) * 0.5);
    }

    publishTouches();

    // Fixed steps with removeBlocks after each, then the sync of every object
    // (only while physics is enabled).
    m_physics->update(dt);

    deliverVersionResults();

    // The frame's dt goes in as both arguments.
    call("update", dt, dt);

    // The frame's dt, not the fixed physics step.
    if (m_world->isPhysicsEnabled())
        m_particles->update(dt, Particles::IN_GAME);
}

void GameLua::draw() { call("draw"); }

void GameLua::publishTouches() {
    // The table is rebuilt each frame. Only a held left button gives a touch, stored under the
    // string key "1" with the position from the cursor table.
    lua::LuaTable touches(m_state);
    if (m_app->isButtonDown(framework::BUTTON_LEFT)) {
        lua::LuaTable touch(m_state);
        touch.setNumber("x", m_cursor.getDouble("x"));
        touch.setNumber("y", m_cursor.getDouble("y"));
        touches.setTable("1", touch);
        setNumber("touchcount", 1);
    } else {
        setNumber("touchcount", 0);
    }
    setTable("touches", touches);
}

lang::String GameLua::gameVersionText() const {
    // Otherwise VersionCheck's default text is used.
    if (isString("gameVersionNumber"))
        return getString("gameVersionNumber");
    return VersionCheck::DEFAULT_VERSION;
}

void GameLua::deliverVersionResults() {
    // latestVersionNumberReceived is called only on frames where takeResults reports the version
    // ready.
    VersionCheck::Results results = m_version->takeResults();
    if (results.versionReady)
        call("latestVersionNumberReceived", results.latestVersion, results.address);
    // The flag stays ready: the scripts hear it every frame.
    if (results.updateFlagReady)
        call("updateAvailable", results.updateFlag);
}

// Host functions.

void GameLua::requestExit() { m_app->requestQuit(); }

void GameLua::print(lang::String text) { lang::debugPrint("%s", text.c_str()); }

void GameLua::setBGColor(float r, float g, float b) {
    // Example: (300, 128.7, -5) clamps to 255, 128 and 0, so the colour is 255*65536 + 128*256 =
    // 16744448, which is 0xFF8000.
    uint32_t red = static_cast<uint32_t>(clampColour(r));
    uint32_t green = static_cast<uint32_t>(clampColour(g));
    uint32_t blue = static_cast<uint32_t>(clampColour(b));
    m_background = red * 65536 + green * 256 + blue;
}

void GameLua::captureMouse(bool on) { m_app->os()->captureMouse(on); }

bool GameLua::isMouseCaptured() { return m_app->os()->isMouseCaptured(); }

void GameLua::setFullScreenMode(bool on) { m_app->os()->setFullscreen(on); }

void GameLua::setResolution(float width, float height) {
    m_app->os()->setResolution(static_cast<int>(width), static_cast<int>(height));
}

bool GameLua::isInFullScreenMode() { return m_app->os()->isFullscreen(); }

void GameLua::setIsMultitouchMouseWheelSimulationEnabled(bool on) { m_app->setWheelGestureSimulation(on); }

// A left click always sets touchcount, as publishTouches does.
bool GameLua::doesMouseClickSetsTouchCount() { return true; }

void GameLua::enableSmoothZooming(bool on) { m_app->setSmoothZooming(on); }

void GameLua::saveLuaFile(lang::String fileName, lang::String tableName, bool toApplicationData) {
    // The encrypted save uses fileName without resolve. The plain save writes to the resolved
    // path, and a missing table is written as an empty default table.
    if (toApplicationData) {
        PersistentTables::saveEncrypted(getTable(tableName), fileName, m_saveKey);
    } else {
        lua::LuaTable table;
        if (isTable(tableName))
            table = getTable(tableName);
        PersistentTables::savePlain(table, resolve(fileName));
    }
}

// The scripts' way to stop the game on purpose: the error box shows no text,
// whatever the script passed.
void GameLua::throwException(lang::String) { throw lang::Exception(lang::Format("")); }

// Idle is disallowed while the game is on.
void GameLua::setGameOn(bool on) { m_app->os()->setIdleAllowed(!on); }

bool GameLua::checkForLuaFile(lang::String path) {
    // The bundle or the file system may hold the file.
    return io::FileInputStream::canOpen(resolve(path));
}

void GameLua::unlockAchievement(lang::String a, lang::String b) {
    // Only the debug output hears of it.
    lang::debugPrint("Unlocking achievement %s %s\n", a.c_str(), b.c_str());
}

// The rectangle is ignored, and a second call does nothing while a view exists.
void GameLua::createVantornNews(float, float, float, float) {
    if (m_news)
        return;
    m_news = new pf::WebView();
    m_news->setObserver(this);
}

void GameLua::destroyVantornNews() {
    if (!m_news)
        return;
    // The observer is cleared before the view is released, so no late page-loaded call reaches
    // this object.
    m_news->setObserver(nullptr);
    m_news = nullptr;
}

// The address is ignored; the view reloads its own content.
void GameLua::loadVantornNewsContent(lang::String) { reloadVantornNewsContent(); }

void GameLua::reloadVantornNewsContent() {
    if (!m_news)
        return;
    // The flag reads false until webViewPageLoaded sets it again.
    setBoolean("vantornNewsURLIsLoaded", false);
    m_news->load();
}

void GameLua::showVantornNews() {
    // Without a view the flag is left untouched.
    if (m_news)
        setBoolean("vantornNewsIsShown", true);
}

void GameLua::hideVantornNews() {
    if (m_news)
        setBoolean("vantornNewsIsShown", false);
}

void GameLua::webViewPageLoaded(bool loaded, const lang::String& title, void*) {
    // Both a successful load and the expected title are needed.
    setBoolean("vantornNewsURLIsLoaded", loaded && title == NEWS_PAGE_TITLE);
}

// Reactivates the window once playback ends.
void GameLua::videoFinished() { m_app->os()->activate(); }

void GameLua::playVideo(lang::String path) {
    // The desktop has no video playback; the path is only resolved.
    (void)resolve(path);
}

void GameLua::printGlobals() {
    // Functions are skipped, and keys that are neither strings nor numbers print nothing.
    forEach([](const lua::LuaEntry& entry) {
        if (entry.valueType() == lua::LuaType::Function)
            return;
        if (entry.keyType() == lua::LuaType::String)
            lang::debugPrint("Name: %s\n", entry.keyText().c_str());
        else if (entry.keyType() == lua::LuaType::Number)
            lang::debugPrint("Number: %f\n", entry.keyNumber());
    });
}

void GameLua::loadScriptIntoObject(const lang::String& path, lua::LuaTable& target, const lang::String& key) {
    // The object is stored in target only after the script ran without failing.
    reportFailures(&path, [&] {
        // Shaped like every object table the scripts see, and addressed as the game object.
        lua::LuaTable object(m_state);
        object.setAddress(0, static_cast<lua::LuaObject*>(this));
        object.setTable("_G", m_state->globals());
        object.setTable("this", object);
        object.setTable("gamelua", *this);
        runScript(path, path, &object);
        target.setTable(key, object);
    });
}
