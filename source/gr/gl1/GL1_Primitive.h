// A primitive of the fixed-function renderer: the arrays stay in system
// memory and are drawn through the client vertex, normal, colour and
// texture coordinate arrays.
#pragma once

#include "gr/DIPrimitive.h"

namespace gr {

class GL1_Context;

class GL1_Primitive : public DIPrimitive {
public:
    GL1_Primitive(GL1_Context* context, PrimitiveType type);

    void render() override;

private:
    GL1_Context* m_context;

    // Points the client arrays at the data; returns the texture units given coordinates.
    int enableArrays();
    void disableArrays(int textureUnits);
    void draw();
};

} // namespace gr
