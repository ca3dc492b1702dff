// The scripts' direct drawing calls: rectangles, lines and the 2D transform,
// drawn through the rendering context's 2D state and batch. The script
// functions that reach them are listed in DirectDrawingBinding.
#pragma once

namespace gr {
class Context;
}

class DirectDrawing {
public:
    explicit DirectDrawing(gr::Context* context) : m_context(context) {}

    // Colour channels 0 to 1. Unless keepTransform, the 2D state is reset to
    // its defaults first.
    void drawRect(float r, float g, float b, float a, float x1, float y1, float x2, float y2, bool keepTransform);
    // Colour channels 0 to 255.
    void drawLine2D(float x1, float y1, float x2, float y2, float width, float r, float g, float b, float a);

    // Parts of the context's 2D state (game pixels, radians).
    void setTranslation(float x, float y);
    void setScale(float x, float y);
    void setRotation(float angle);
    void setPivot(float x, float y);

private:
    gr::Context* m_context;
};
