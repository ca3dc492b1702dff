/*
 * Builds the Lua state, resources, file bundle, script host and audio, loads the start-up scripts,
 * then on each frame turns the input into zoom and Lua tables before it runs the scripts' update
 * and draw. Key events only set flags in m_pressed and m_released. updateInput publishes those
 * flags to the script key tables once and clears them. m_zoom is driven in turn by wheel smooth
 * zoom, the touch gesture state machine and pinch zoom, all in updateInput.
 */
#include "gamelayer/app/GameApp.h"

#include "framework/OSInterface.h"
#include "framework/StartupConfig.h"
#include "gamelayer/app/GameAudio.h"
#include "game/LuaResources.h"
#include "gamelayer/app/GameLua.h"
#include "gamelayer/physics/PhysicsStep.h"
#include "gamelayer/version/VersionCheck.h"
#include "gamelayer/physics/WorldObjects.h"
#include "gr/Context.h"
#include "gr/Shader.h"
#include "io/FileBundle.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"
#include "lua/InternedKeys.h"
#include "lua/LuaState.h"
#include "pf/Launcher.h"
#include "pf/Locale.h"

#include <cfloat>
#include <cmath>

namespace {

// Holds zoom within [MIN_ZOOM, MAX_ZOOM].
float clampZoom(float zoom) {
    if (zoom < GameApp::MIN_ZOOM)
        return GameApp::MIN_ZOOM;
    return zoom > GameApp::MAX_ZOOM ? GameApp::MAX_ZOOM : zoom;
}

float clampUnit(float v) {
    // Written as !(v > 0) so that NaN becomes 0 as well as negative values.
    if (!(v > 0))
        return 0;
    return v > 1 ? 1 : v;
}

float distance(float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    return std::sqrt(dx * dx + dy * dy);
}

// For example, "data" or "data/" with "shaders/" gives "data/shaders/".
lang::String joinPath(const lang::String& folder, const char* name) {
    if (folder.empty() || folder.endsWith("/"))
        return folder + name;
    return folder + "/" + name;
}

} // namespace

// The bundle is installed before GameLua is made, so script loads can read from it. If the bundle
// fails to load, the files are read directly.
GameApp::GameApp(framework::OSInterface* os, gr::Context* context, const framework::StartupConfig& config)
    : App(os), m_context(context) {
    m_lua = new lua::LuaState();
    m_keyNames = std::make_unique<lua::InternedKeys>(m_lua.get(), KeyNames::names(), KeyNames::COUNT);
    m_resources = std::make_unique<game::LuaResources>(
        m_lua.get(), context, [](const lang::String& address) { return pf::Launcher().open(address); });

    m_dataDirectory = os->basePath() + config.dataPath;
    const lang::String& dataDirectory = m_dataDirectory;
    context->setShaderPath(joinPath(dataDirectory, "shaders/"));
    m_resources->resources().setPath(dataDirectory);

    lang::Ptr<io::FileBundle> bundle = new io::FileBundle();
    try {
        bundle->load(dataDirectory, joinPath(dataDirectory, "bundleIndex.idx"));
        io::FileBundle::install(bundle.get());
        m_bundle = bundle;
    } catch (const lang::Throwable& e) {
        lang::debugPrint("Can't find bundle, using files directly...\n");
        lang::debugPrint("%s\n", e.getMessage().c_str());
    }

    m_gameLua = std::make_unique<GameLua>(m_lua.get(), this, context);
    m_audio = std::make_unique<GameAudio>(m_resources->resources());
    // The rolling sounds need the audio output, so GameAudio is made before this call.
    m_gameLua->physicsStep().rollingSounds().setOutput(m_audio.get());

    GameLua& host = *m_gameLua;
    host.setTable("res", *m_resources);
    host.setResources(&m_resources->resources());
    host.setString("imagePath", config.imagePath);
    host.setString("fontPath", config.fontPath);
    host.setString("audioPath", config.audioPath);
    host.setString("localizationPath", config.localizationPath);
    host.setString("levelPath", config.levelPath);
    host.setString("scriptPath", config.scriptPath);
    host.setString("deviceModel", config.deviceModel);
    host.versionCheck().setServer(config.versionServer);

    host.loadScriptIntoTable(config.scriptPath + "/starLimits.lua", "starTable");
    host.loadScriptIntoTable(config.scriptPath + "/loadlist.lua", lang::String());
    host.loadGameLogic(config.scriptPath + "/gamelogic.lua");

    // The shader renderer reads its standard effects before the first frame,
    // so a missing or broken effect stops start-up instead of a later draw.
    if (context->rendererType() == gr::RENDERER_GL2) {
        for (const char* name :
             {"2d-sprite-alpha-masked", "2d-sprite", "2d-sprite-alpha", "2d-vertexcolor-alpha", "2d-vertexcolor"})
            context->createShader(context->shaderPath() + name);
    }

    // The key tables are filled before createStartUpAssets, so the scripts find every key name
    // present.
    resetKeyTables();
    host.call("createStartUpAssets");

    m_audio->applyVoiceLimits();

    // The platform's languages are asked for but the game starts in English;
    // the scripts switch locale themselves.
    (void)pf::Locale().preferredLanguages();
    m_resources->resources().loadLocale("TEXTS_BASIC", "en_EN");
    m_resources->resources().useLocale("en_EN");

    m_masterVolume = 1;
    // The volume defaults to 1 unless settings.volume is a number.
    if (host.isTable("settings")) {
        lua::LuaTable settings = host.getTable("settings");
        if (settings.isNumber("volume"))
            m_masterVolume = static_cast<float>(settings.getDouble("volume"));
    }
    m_audio->setMasterVolume(m_masterVolume);

    // An m_smoothElapsed of -1 means no smooth zoom is running.
    m_smoothElapsed = -1;
    m_gestureStartDistance = -1;
    m_sweepDistance = 0;
    m_sweepTime = 0;
    m_smoothZooming = true;
    m_wheelGestureSimulation = true;
}

GameApp::~GameApp() {
    // The script host saves settings on its way out and needs the state.
    m_gameLua.reset();
    m_audio.reset();
    m_resources.reset();
    m_keyNames.reset();
    // The state is released after every object that was built on it.
    m_lua = nullptr;
    m_bundle = nullptr;
}

void GameApp::shutdown() { m_gameLua->saveSettingsAtShutdown(); }

// Sets both values, so no zoom change is pending afterwards.
void GameApp::setZoom(float zoom) {
    m_zoom = zoom;
    m_previousZoom = zoom;
}

// Any non-nil selectedBird counts as selected. While one is selected, no gesture starts.
bool GameApp::selectedBird() const { return !m_gameLua->isNil("selectedBird"); }

void GameApp::resetKeyTables() {
    for (int i = 0; i < KeyNames::COUNT; ++i)
        m_pressed[i] = m_released[i] = false;
    publishKeyTables();
}

// pressed and released tell of the events since the last publish. held comes from the current key
// state.
void GameApp::publishKeyTables() {
    lua::LuaTable& pressed = m_gameLua->keyPressedTable();
    lua::LuaTable& released = m_gameLua->keyReleasedTable();
    lua::LuaTable& held = m_gameLua->keyHoldTable();
    for (int code = 0; code < KeyNames::COUNT; ++code) {
        lua::LuaKey name = m_keyNames->key(code);
        pressed.setBoolean(name, m_pressed[code]);
        released.setBoolean(name, m_released[code]);
        held.setBoolean(name, isKeyHeld(code));
    }
}

// Codes outside the table are dropped.
void GameApp::keyPressed(int code) {
    if (code >= 0 && code < KeyNames::COUNT)
        m_pressed[code] = true;
}

void GameApp::keyReleased(int code) {
    if (code >= 0 && code < KeyNames::COUNT)
        m_released[code] = true;
}

void GameApp::pointerMoved(float x, float y) {
    lua::LuaTable& cursor = m_gameLua->cursorTable();
    cursor.setNumber("x", x);
    cursor.setNumber("y", y);
}

// During a touch gesture the wheel is ignored unless wheel gesture simulation is on. The step is
// 0.1 below zoom 1 and 0.2 from zoom 1 up, and 5% of that with shift held.
void GameApp::wheel(int n) {
    bool inGesture = m_gestureState == GestureState::Began || m_gestureState == GestureState::Sweep ||
                     m_gestureState == GestureState::Zoom;
    if (inGesture && !m_wheelGestureSimulation)
        return;
    float step = m_zoom < 1 ? 0.1f : 0.2f;
    if (isKeyHeld(framework::KEY_SHIFT))
        step *= 0.05f;
    if (m_smoothZooming) {
        m_previousZoom = m_zoom;
        // A wheel event during a running smooth zoom, inside (0.6, m_maxZoom), adds half a step to
        // the target. The zoom then finishes in 1 - elapsed, for example 0.8 s after 0.2 s.
        if (m_smoothElapsed > -1 && m_zoom > 0.6f && m_zoom < m_maxZoom) {
            m_smoothTarget += step * 0.5f * n;
            m_smoothDuration = 1 - m_smoothElapsed;
        } else {
            // For example, zoom 1.5 and n = 1 give a target of 1.7, clamped.
            m_smoothTarget = m_zoom + n * step;
            m_smoothDuration = SMOOTH_ZOOM_SECONDS;
        }
        m_smoothStart = m_zoom;
        m_smoothElapsed = 0;
        m_smoothTarget = clampZoom(m_smoothTarget);
    } else if (!isKeyHeld(framework::KEY_CONTROL)) {
        m_previousZoom = m_zoom;
        if ((n < 0 && m_zoom > MIN_ZOOM) || (n > 0 && m_zoom < MAX_ZOOM))
            m_zoom = clampZoom(m_zoom + n * step);
    }
    // The wheel value is published even when the zoom did not change. wheelTriggered is cleared
    // again at the end of update.
    lua::LuaTable& cursor = m_gameLua->cursorTable();
    cursor.setNumber("wheel", n);
    cursor.setBoolean("wheelTriggered", true);
}

void GameApp::activationChanged(bool active) {
    App::activationChanged(active);
    // Callbacks start only once gamelogic.lua has loaded, so an early activation does not call
    // missing functions.
    if (m_gameLua && m_gameLua->gameLogicLoaded())
        m_gameLua->call(active ? "gameResumed" : "gamePaused");
}

bool GameApp::audioActivationChanged(bool active) {
    m_audioActive = active;
    bool enabled = true;
    // Audio counts as enabled unless settings.audioEnabled is a boolean false.
    if (m_gameLua && m_gameLua->isTable("settings")) {
        lua::LuaTable settings = m_gameLua->getTable("settings");
        if (settings.isBoolean("audioEnabled"))
            enabled = settings.getBoolean("audioEnabled");
    }
    return m_audio->activationChanged(active, enabled);
}

void GameApp::startFrameAudio() {
    // Unlike audioActivationChanged, output starts only when settings.audioEnabled is a boolean
    // true.
    if (!m_audioActive || !m_gameLua->isTable("settings"))
        return;
    lua::LuaTable settings = m_gameLua->getTable("settings");
    if (settings.isBoolean("audioEnabled") && settings.getBoolean("audioEnabled"))
        m_audio->startOutput();
}

void GameApp::updateSmoothZoom(float dt) {
    if (!m_smoothZooming || !(m_smoothElapsed > -1))
        return;
    m_smoothElapsed += dt;
    // u runs from -1 to 0, so u³ + 1 eases out from 0 to 1. Halfway through, u = -0.5, which gives
    // 0.875 of the way.
    float u = m_smoothElapsed / m_smoothDuration - 1;
    m_zoom = m_smoothStart + (u * u * u + 1) * (m_smoothTarget - m_smoothStart);
    // Once the time has passed, the zoom snaps to the target and the animation ends.
    if (m_smoothElapsed > m_smoothDuration) {
        m_smoothElapsed = -1;
        m_zoom = m_smoothTarget;
    }
    m_zoom = clampZoom(m_zoom);
}

void GameApp::publishSweepSpeed() {
    lua::LuaTable& sweep = m_gameLua->multitouchSweepTable();
    // Distance over time. For example, 120 px in 0.4 s gives 300. It is 0 when no time has been
    // measured.
    sweep.setNumber("sweepSpeed", m_sweepTime > 0 ? m_sweepDistance / m_sweepTime : 0);
}

void GameApp::updateGestures(float dt) {
    bool fullscreen = os()->isFullscreen();
    // A fullscreen change drops any gesture in progress. Entering fullscreen also releases the
    // mouse capture.
    if (fullscreen != m_lastFullscreen) {
        m_lastFullscreen = fullscreen;
        m_gestureState = GestureState::Idle;
        if (fullscreen)
            os()->captureMouse(false);
    }
    if (!fullscreen)
        return;

    const lang::Array<framework::Touch>& t = touches();
    switch (m_gestureState) {
    case GestureState::Idle:
        gestureIdle(t);
        break;
    case GestureState::Began:
        gestureBegan(t);
        break;
    case GestureState::Sweep:
        gestureSweep(t, dt);
        break;
    case GestureState::Zoom:
        gestureZoom(t);
        break;
    case GestureState::WaitForRelease:
        if (t.empty())
            m_gestureState = GestureState::Idle;
        break;
    }
}

void GameApp::gestureIdle(const lang::Array<framework::Touch>& t) {
    // A gesture starts only with exactly two touches and no bird selected. It records where they
    // start and the current zoom.
    if (t.size() != 2 || selectedBird())
        return;
    m_gestureStart[0] = {t[0].x, t[0].y};
    m_gestureStart[1] = {t[1].x, t[1].y};
    m_gestureStartDistance = distance(t[0].x, t[0].y, t[1].x, t[1].y);
    m_gestureStartZoom = m_zoom;
    m_gestureState = GestureState::Began;
}

// Once both touches have moved more than 5 pixels, opposite directions make a
// zoom and the same direction along one axis a sweep.
void GameApp::gestureBegan(const lang::Array<framework::Touch>& t) {
    // Any other touch count ends the gesture: Idle if no touches are left, otherwise wait for all
    // of them to be released.
    if (t.size() != 2 || selectedBird()) {
        m_gestureState = t.empty() ? GestureState::Idle : GestureState::WaitForRelease;
        return;
    }
    float ax = t[0].x - m_gestureStart[0].x, ay = t[0].y - m_gestureStart[0].y;
    float bx = t[1].x - m_gestureStart[1].x, by = t[1].y - m_gestureStart[1].y;
    float la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
    // Stays in Began until both touches have moved more than 5 px.
    if (la <= 5 || lb <= 5)
        return;
    ax /= la;
    ay /= la;
    bx /= lb;
    by /= lb;
    float dot = ax * bx + ay * by;
    // A unit component of at least 0.9 in size means the movement lies within about 26 degrees of
    // that axis.
    bool alongAnAxis = (std::fabs(ax) >= 0.9f && std::fabs(ax) <= 1) || (std::fabs(ay) >= 0.9f && std::fabs(ay) <= 1);
    // A dot product of -0.9 or less means nearly opposite directions. Movement that fits neither
    // case stays in Began and is checked again next frame.
    if (dot >= -1 && dot <= -0.9f) {
        m_zoomGestureDistance = distance(t[0].x, t[0].y, t[1].x, t[1].y);
        m_gameLua->multitouchZoomTable().setNumber("zoomCoolingTime", -1);
        m_gestureState = GestureState::Zoom;
    } else if (dot >= 0.9f && dot <= 1 && alongAnAxis) {
        m_sweepLast = {t[0].x, t[0].y};
        m_sweepDistance = 0;
        m_sweepTime = 0;
        m_gestureState = GestureState::Sweep;
    }
}

// Follows touch 0 only. One or three touches keep the sweep, but only publish the speed.
void GameApp::gestureSweep(const lang::Array<framework::Touch>& t, float dt) {
    lua::LuaTable& sweep = m_gameLua->multitouchSweepTable();
    if (selectedBird()) {
        sweep.setBoolean("isSweepping", false);
        m_gestureState = GestureState::WaitForRelease;
    } else if (t.empty()) {
        publishSweepSpeed();
        sweep.setBoolean("isSweepping", false);
        m_gestureState = GestureState::Idle;
    } else if (t.size() == 2) {
        float dx = t[0].x - m_sweepLast.x, dy = t[0].y - m_sweepLast.y;
        sweep.setNumber("sweepOffsetX", dx);
        sweep.setNumber("sweepOffsetY", dy);
        sweep.setNumber("sweepCurrentX", t[0].x);
        sweep.setNumber("sweepCurrentY", t[0].y);
        sweep.setBoolean("isSweepping", true);
        m_sweepLast = {t[0].x, t[0].y};
        // The speed is measured over the last half second or so.
        if (m_sweepTime >= 0.5f) {
            m_sweepDistance = 0;
            m_sweepTime = 0;
        }
        // Only the horizontal movement adds to the distance behind the sweep speed.
        m_sweepDistance += dx;
        m_sweepTime += dt;
    } else {
        publishSweepSpeed();
    }
}

// Zoom scales with the touch spread. For example, 200 px growing to 300 px from a start zoom of 1
// gives 1.5. The zoom is not clamped here.
void GameApp::gestureZoom(const lang::Array<framework::Touch>& t) {
    lua::LuaTable& zoomTable = m_gameLua->multitouchZoomTable();
    if (t.empty()) {
        zoomTable.setNumber("zoomCoolingTime", 0);
        m_gestureState = GestureState::Idle;
    } else if (t.size() == 2) {
        if (m_zoomGestureDistance > 0)
            m_zoom = distance(t[0].x, t[0].y, t[1].x, t[1].y) / m_zoomGestureDistance * m_gestureStartZoom;
    } else {
        zoomTable.setNumber("zoomCoolingTime", 0);
        m_gestureState = GestureState::WaitForRelease;
    }
}

// Runs every frame, whatever the gesture state. The first frame with two touches records the
// distance and the zoom, and later frames scale from them.
void GameApp::updatePinchZoom() {
    const lang::Array<framework::Touch>& t = touches();
    if (t.size() != 2) {
        m_pinchDistance = -1;
        return;
    }
    float d = distance(t[0].x, t[0].y, t[1].x, t[1].y);
    if (m_pinchDistance < 0) {
        m_pinchDistance = d;
        m_pinchZoom = m_zoom;
    }
    // Skips a zero or infinite start distance.
    if (m_pinchDistance >= FLT_MIN && m_pinchDistance <= FLT_MAX)
        m_zoom = d / m_pinchDistance * m_pinchZoom;
}

// Each key press moves the volume by 0.1 within [0, 1] and stores it in settings.volume. Up and
// down in the same frame cancel out, apart from clamping.
void GameApp::applyVolumeKeys(bool up, bool down) {
    if (up) {
        m_masterVolume = clampUnit(m_masterVolume + 0.1f);
        m_gameLua->getTable("settings").setNumber("volume", m_masterVolume);
    }
    if (down) {
        m_masterVolume = clampUnit(m_masterVolume - 0.1f);
        m_gameLua->getTable("settings").setNumber("volume", m_masterVolume);
    }
    if (up || down)
        m_audio->setMasterVolume(m_masterVolume);
}

// Acts once on each request. It needs a deviceModel string other than one particular model, and
// changeResolution true. wantedResolution "FULL" picks 960×640 and anything else 480×320. The flag
// is then cleared.
void GameApp::applyResolutionRequest() {
    GameLua& host = *m_gameLua;
    if (!host.isString("deviceModel") || host.getString("deviceModel") == "iphone4")
        return;
    if (!host.isBoolean("changeResolution") || !host.getBoolean("changeResolution"))
        return;
    if (host.getString("wantedResolution") == "FULL") {
        os()->setResolution(960, 640);
        lang::debugPrint("Retina resolution\n");
    } else {
        os()->setResolution(480, 320);
        lang::debugPrint("Half resolution\n");
    }
    host.setNil("changeResolution");
}

void GameApp::updateInput(float dt) {
    updateSmoothZoom(dt);
    updateGestures(dt);
    updatePinchZoom();

    // Read before the flags are cleared below. Either the dedicated volume key or add/subtract
    // counts.
    bool up = m_pressed[KeyNames::VOLUME_UP] || m_pressed[framework::KEY_ADD];
    bool down = m_pressed[KeyNames::VOLUME_DOWN] || m_pressed[framework::KEY_SUBTRACT];
    // Published before the clearing, so the scripts see each press and release in exactly one
    // frame.
    publishKeyTables();
    for (int i = 0; i < KeyNames::COUNT; ++i)
        m_pressed[i] = m_released[i] = false;
    applyVolumeKeys(up, down);
    applyResolutionRequest();
}

void GameApp::update(float dt, gr::Context* context, int) {
    // Input goes first, so the scripts' update sees this frame's zoom and keys.
    updateInput(dt);

    GameLua& host = *m_gameLua;
    context->beginScene();
    host.update(dt);
    // The frame is opaque whatever the scripts chose: 0x00RRGGBB plus full alpha.
    context->clear(0xFF000000u | host.backgroundColour(), true, true, true);
    host.draw();
    context->endScene();
    context->present();

    // With the mouse captured, the cursor position is reset to 0, 0 after each frame.
    if (os()->isMouseCaptured()) {
        host.cursorTable().setNumber("x", 0);
        host.cursorTable().setNumber("y", 0);
    }
    // Set by wheel(), so it stays true for a single update only.
    host.cursorTable().setNil("wheelTriggered");
}
