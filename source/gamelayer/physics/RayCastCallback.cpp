// Ray cast collection.
#include "gamelayer/physics/RayCastCallback.h"

float RayCastCallback::ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float) {
    b2Body* body = fixture->GetBody();
    if (body->GetType() != b2_staticBody && !fixture->IsSensor())
        bodies.add(body);
    // 1 keeps the whole segment, so every hit along it is reported, in Box2D's
    // order rather than by distance.
    return 1.0f;
}
