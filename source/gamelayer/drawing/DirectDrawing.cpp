// Rectangles, lines and the 2D transform of the scripts.
#include "gamelayer/drawing/DirectDrawing.h"

#include "gr/Context.h"

#include <algorithm>
#include <cstdint>

namespace {

// A channel value truncated to a byte; values beyond the range saturate
// instead of spilling into the neighbouring channel.
uint32_t channel(float value) {
    // NaN fails the comparison as well as zero and negatives, so all three give 0.
    if (!(value > 0))
        return 0;
    // Truncation, not rounding: 127.9 gives 127 and 300 gives 255.
    return value >= 255 ? 255u : static_cast<uint32_t>(value);
}

uint32_t argb(float a, float r, float g, float b) {
    // Alpha in the top byte, then red, green, blue: (255, 255, 0, 0) gives 0xFFFF0000.
    return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

} // namespace

void DirectDrawing::drawRect(float r, float g, float b, float a, float x1, float y1, float x2, float y2,
                             bool keepTransform) {
    if (!keepTransform) {
        // A default-constructed state stands for the defaults, undoing any translation, scale,
        // rotation or pivot the scripts set.
        gr::DrawState2D defaults;
        m_context->set2DState(&defaults);
    }
    // Channels are scaled to bytes here (0.5 gives 127); the size is truncated from the float
    // difference, so x from 1.5 to 3.9 spans 2 pixels.
    m_context->fillRect2D(argb(a * 255, r * 255, g * 255, b * 255), static_cast<int>(x1), static_cast<int>(y1),
                          static_cast<int>(x2 - x1), static_cast<int>(y2 - y1));
}

void DirectDrawing::drawLine2D(float x1, float y1, float x2, float y2, float width, float r, float g, float b,
                               float a) {
    m_context->drawLine2D(argb(a, r, g, b), static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                          static_cast<int>(y2), static_cast<int>(width));
}

void DirectDrawing::setTranslation(float x, float y) {
    // Changes the context's state in place; it holds until something resets or overwrites it, such
    // as drawRect without keepTransform.
    gr::DrawState2D* state = m_context->get2DState();
    state->translation[0] = x;
    state->translation[1] = y;
}

void DirectDrawing::setScale(float x, float y) {
    gr::DrawState2D* state = m_context->get2DState();
    state->scale[0] = x;
    state->scale[1] = y;
}

void DirectDrawing::setRotation(float angle) { m_context->get2DState()->setRotation(angle); }

void DirectDrawing::setPivot(float x, float y) {
    gr::DrawState2D* state = m_context->get2DState();
    state->pivot[0] = x;
    state->pivot[1] = y;
}
