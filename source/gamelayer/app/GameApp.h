// The game's application object: builds the game at start-up, turns window
// input into the tables the scripts poll, drives zoom and gestures, and runs
// each frame (update, clear, the script's draw, present).
#pragma once

#include "framework/App.h"
#include "gamelayer/app/KeyNames.h"
#include "gamelayer/drawing/GameView.h"
#include "lang/Object.h"
#include "lang/String.h"

#include <memory>

namespace framework {
struct StartupConfig;
}
namespace game {
class LuaResources;
}
namespace io {
class FileBundle;
}
namespace lua {
class InternedKeys;
class LuaState;
}

class GameAudio;
class GameLua;

// The two-finger gestures, while the window is fullscreen.
enum class GestureState {
    Idle,
    // Two touches appeared; their movement decides between sweep and zoom.
    Began,
    Sweep,
    Zoom,
    // Over or broken off: nothing happens until every touch is gone.
    WaitForRelease,
};

class GameApp : public framework::App, public ZoomTarget {
public:
    // Zoom limits of the wheel and of smooth zooming.
    static constexpr float MIN_ZOOM = 0.01f;
    static constexpr float MAX_ZOOM = 100.0f;
    static constexpr float SMOOTH_ZOOM_SECONDS = 0.5f;

    // Needs the window and the context; takes its paths from the start-up
    // configuration. Script load failures are reported and start-up goes on;
    // an error in createStartUpAssets propagates.
    GameApp(framework::OSInterface* os, gr::Context* context, const framework::StartupConfig& config);
    ~GameApp() override;

    void update(float dt, gr::Context* context, int flags) override;
    void keyPressed(int code) override;
    void keyReleased(int code) override;
    void pointerMoved(float x, float y) override;
    void wheel(int notches) override;
    void activationChanged(bool active) override;
    bool audioActivationChanged(bool active) override;
    // Saves settings; a failure is thrown to the caller and nothing further
    // is saved.
    void shutdown() override;

    // Everything update() does before the scene is drawn: smooth zoom,
    // gestures, pinch zoom, key tables, volume keys, the resolution request.
    void updateInput(float dt);

    GameLua* gameLua() const { return m_gameLua.get(); }
    // The operating-system layer's base path followed by the configured
    // datapath: where game scripts, levels and resources are found.
    const lang::String& dataDirectory() const { return m_dataDirectory; }
    lua::LuaState* luaState() const { return m_lua.get(); }
    // The scripts' `res`.
    game::LuaResources* resources() const { return m_resources.get(); }

    float zoom() const { return m_zoom; }
    float previousZoom() const { return m_previousZoom; }
    // Sets the zoom and confirms it, which ends the nudging of zoomLevel.
    void setZoom(float zoom) override;
    void setMaxZoom(float zoom) override { m_maxZoom = zoom; }
    void setSmoothZooming(bool on) { m_smoothZooming = on; }
    void setWheelGestureSimulation(bool on) { m_wheelGestureSimulation = on; }
    bool isSmoothZoomRunning() const { return m_smoothElapsed > -1; }

    // 0..1; the audio output's master volume.
    float masterVolume() const { return m_masterVolume; }
    bool audioActive() const { return m_audioActive; }
    GestureState gestureState() const { return m_gestureState; }
    GameAudio* audio() const { return m_audio.get(); }
    // The frame's audio start: the output starts while the application's
    // audio is active and settings.audioEnabled is true.
    void startFrameAudio();

private:
    struct Point {
        float x = 0;
        float y = 0;
    };

    gr::Context* m_context;
    lang::String m_dataDirectory;
    lang::Ptr<lua::LuaState> m_lua;
    // The key names of the three key tables, written every frame.
    std::unique_ptr<lua::InternedKeys> m_keyNames;
    lang::Ptr<io::FileBundle> m_bundle;
    // Owned here alone; the destructor releases the script host first, then
    // the resource API, then the state they both use.
    std::unique_ptr<game::LuaResources> m_resources;
    std::unique_ptr<GameLua> m_gameLua;
    // Plays through the registry in m_resources and is GameLua's rolling
    // sound output: released after GameLua, before the registry.
    std::unique_ptr<GameAudio> m_audio;

    float m_zoom = 1;
    float m_previousZoom = 1;
    float m_maxZoom = MAX_ZOOM;
    float m_smoothStart = 1;
    float m_smoothTarget = 1;
    float m_smoothElapsed = -1;
    float m_smoothDuration = SMOOTH_ZOOM_SECONDS;
    bool m_smoothZooming = true;

    bool m_audioActive = false;
    float m_masterVolume = 1;
    bool m_wheelGestureSimulation = true;

    GestureState m_gestureState = GestureState::Idle;
    Point m_gestureStart[2];
    float m_gestureStartDistance = -1;
    float m_gestureStartZoom = 1;
    float m_zoomGestureDistance = -1;
    Point m_sweepLast;
    float m_sweepDistance = 0;
    float m_sweepTime = 0;
    bool m_lastFullscreen = false;

    // Pinch zoom: the distance and zoom when two touches first appeared.
    float m_pinchDistance = -1;
    float m_pinchZoom = 1;

    bool m_pressed[KeyNames::COUNT] = {};
    bool m_released[KeyNames::COUNT] = {};

    void resetKeyTables();
    void publishKeyTables();
    void updateSmoothZoom(float dt);
    void updateGestures(float dt);
    // One per gesture state: what the touches of this frame do to it.
    void gestureIdle(const lang::Array<framework::Touch>& t);
    void gestureBegan(const lang::Array<framework::Touch>& t);
    void gestureSweep(const lang::Array<framework::Touch>& t, float dt);
    void gestureZoom(const lang::Array<framework::Touch>& t);
    void updatePinchZoom();
    void publishSweepSpeed();
    void applyVolumeKeys(bool up, bool down);
    void applyResolutionRequest();
    bool selectedBird() const;
};
