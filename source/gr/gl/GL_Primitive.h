// A primitive of the OpenGL 2.0 renderer: the arrays stay in system memory
// and are drawn as client-side attribute arrays.
#pragma once

#include "gr/DIPrimitive.h"

namespace gr {

class Context;

class GL_Primitive : public DIPrimitive {
public:
    GL_Primitive(Context* context, PrimitiveType type);

    void render() override;

private:
    Context* m_context;
};

// Draws the primitive's index range (or, without indices, its vertex range)
// from the arrays already set up, and counts the draw in stats. Shared by
// both renderers, which differ only in how they set up the arrays.
void GL_drawRanges(DIPrimitive& p, RenderStats& stats);

} // namespace gr
