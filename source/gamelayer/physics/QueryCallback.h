// Collects the body of every fixture whose box overlaps an area query.
#pragma once

#include "lang/Array.h"

#include <box2d/box2d.h>

class QueryCallback : public b2QueryCallback {
public:
    // Keeps its capacity between queries.
    void reset() { bodies.clear(); }

    bool ReportFixture(b2Fixture* fixture) override;

    lang::Array<b2Body*> bodies;
};
