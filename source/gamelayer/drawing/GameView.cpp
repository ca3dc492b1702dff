/*
 * Holds the camera and scale values the drawing passes read, passes zoom changes on to the
 * ZoomTarget when there is one, and gives the world the level's truncated horizontal limits.
 */
#include "gamelayer/drawing/GameView.h"

#include "gamelayer/physics/WorldObjects.h"

#include <climits>

int GameView::truncate(float value) {
    if (!(value == value))
        return 0;
    // float(INT_MAX) rounds up to 2^31, so this catches every value the cast would overflow.
    if (value >= static_cast<float>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<float>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

void GameView::setTopLeft(float x, float y) {
    m_topLeftX = x;
    m_topLeftY = y;
}

void GameView::setWorldScale(float scale) {
    m_worldScale = scale;
    if (m_app)
        m_app->setZoom(scale);
}

void GameView::setMaxWorldScale(float scale) {
    if (m_app)
        m_app->setMaxZoom(scale);
}

void GameView::setPhysicsSimulationScale(float scale) { m_physicsDrawScale = scale; }

void GameView::setLevelLimits(float left, float, float right, float) {
    m_world.setLevelLimits(truncate(left), truncate(right));
}
