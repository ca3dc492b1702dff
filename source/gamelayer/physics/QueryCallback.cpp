// Area query collection.
#include "gamelayer/physics/QueryCallback.h"

bool QueryCallback::ReportFixture(b2Fixture* fixture) {
    // Static bodies count too; a body with several fixtures is listed once per fixture.
    bodies.add(fixture->GetBody());
    return true;
}
