// The camera and scale state that every game drawing pass shares: where the
// camera stands, the zoom, the scale of theme sprite coordinates, the level's
// horizontal limits and whether the game pass draws the in-game particles.
// The script functions that set it are in GameViewBinding.cpp.
#pragma once

class WorldObjects;

// Whoever follows the scripts' zoom: the application, whose wheel and gesture
// zoom start from it.
class ZoomTarget {
public:
    virtual void setZoom(float zoom) = 0;
    virtual void setMaxZoom(float zoom) = 0;

protected:
    ~ZoomTarget() = default;
};

class GameView {
public:
    // app may be null (nothing then follows the zoom); world must outlive this.
    GameView(WorldObjects& world, ZoomTarget* app) : m_world(world), m_app(app) {}

    // Camera position in game pixels; subtracted from positions before scaling.
    void setTopLeft(float x, float y);
    // Zoom of every game pass; the application takes it as its current and
    // previous zoom, which ends the nudging of zoomLevel.
    void setWorldScale(float scale);
    // Only passed on: the application's maximum zoom.
    void setMaxWorldScale(float scale);
    // Factor from theme sprite coordinates to game pixels.
    void setPhysicsSimulationScale(float scale);
    // Left and right are truncated to whole units; top and bottom are unused.
    void setLevelLimits(float left, float top, float right, float bottom);
    void enableInGameParticles(bool on) { m_inGameParticles = on; }

    float topLeftX() const { return m_topLeftX; }
    float topLeftY() const { return m_topLeftY; }
    float worldScale() const { return m_worldScale; }
    float physicsDrawScale() const { return m_physicsDrawScale; }
    bool inGameParticlesEnabled() const { return m_inGameParticles; }

    // Physics units to game pixels when objects are drawn (independent of
    // physicsDrawScale).
    static constexpr float PIXELS_PER_UNIT = 20.0f;

    // Truncation toward zero that saturates instead of overflowing; NaN gives 0.
    static int truncate(float value);

private:
    WorldObjects& m_world;
    ZoomTarget* m_app;
    float m_topLeftX = 0.0f;
    float m_topLeftY = 0.0f;
    float m_worldScale = 1.0f;
    float m_physicsDrawScale = 1.0f;
    bool m_inGameParticles = true;
};
