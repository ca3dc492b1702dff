// The scripts' direct drawing calls: rectangles, lines and the 2D transform,
// drawn through the rendering context's 2D state and batch.
#pragma once

namespace gr {
class Context;
}
namespace lua {
class LuaState;
}

class DirectDrawing {
public:
    explicit DirectDrawing(gr::Context* context) : m_context(context) {}

    // Colour channels 0 to 1. Unless keepTransform, the 2D state is reset to
    // its defaults first.
    void drawRect(float r, float g, float b, float a, float x1, float y1, float x2, float y2, bool keepTransform);
    // Colour channels 0 to 255.
    void drawLine2D(float x1, float y1, float x2, float y2, float width, float r, float g, float b, float a);
    // (tx, ty [, sx, sy [, angle [, px, py]]]): each complete group of the
    // arguments given sets its part of the 2D state.
    int setRenderState(lua::LuaState* state);

private:
    gr::Context* m_context;
};
