// Collects the body of every non-static, non-sensor fixture along a ray.
#pragma once

#include "lang/Array.h"

#include <box2d/box2d.h>

class RayCastCallback : public b2RayCastCallback {
public:
    void reset() { bodies.clear(); }

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;

    lang::Array<b2Body*> bodies;
};
