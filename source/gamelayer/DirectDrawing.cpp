/*
 * Turns script colours and coordinates into calls on the rendering context. drawRect and
 * drawLine2D pack four float channels into one ARGB word and truncate coordinates to integers.
 * setRenderState writes Lua arguments straight into the context's current 2D state, which later
 * draws use unless drawRect resets it.
 */
#include "gamelayer/DirectDrawing.h"

#include "gr/Context.h"
#include "lua/LuaState.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdint>

namespace {

// A channel value truncated to a byte; values beyond the range saturate
// instead of spilling into the neighbouring channel.
uint32_t channel(float value)
{
    // The negated test also catches NaN, which fails every comparison: channel(NaN) and
    // channel(-3) are 0, channel(300) is 255 and channel(127.9) is 127.
    if (!(value > 0))
        return 0;
    return value >= 255 ? 255u : static_cast<uint32_t>(value);
}

uint32_t argb(float a, float r, float g, float b)
{
    // Example: argb(255, 128, 0, 300) gives 0xFF8000FF.
    return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

} // namespace

void DirectDrawing::drawRect(float r, float g, float b, float a, float x1, float y1, float x2, float y2,
                             bool keepTransform)
{
    if (!keepTransform) {
        gr::DrawState2D defaults;
        m_context->set2DState(&defaults);
    }
    // x2 and y2 are the opposite corner, so the size is their difference; a channel of 0.5 becomes
    // 127.5 and then 127.
    m_context->fillRect2D(argb(a * 255, r * 255, g * 255, b * 255), static_cast<int>(x1), static_cast<int>(y1),
                          static_cast<int>(x2 - x1), static_cast<int>(y2 - y1));
}

void DirectDrawing::drawLine2D(float x1, float y1, float x2, float y2, float width, float r, float g, float b,
                               float a)
{
    m_context->drawLine2D(argb(a, r, g, b), static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                          static_cast<int>(y2), static_cast<int>(width));
}

int DirectDrawing::setRenderState(lua::LuaState* state)
{
    lua_State* L = state->state();
    const int n = lua_gettop(L);
    gr::DrawState2D* s = m_context->get2DState();
    // luaL_checknumber raises a Lua error for a non-number, so a bad value stops the call
    // part-way, after earlier groups were already written.
    auto number = [L](int i) { return static_cast<float>(luaL_checknumber(L, i)); };
    if (n >= 2) {
        s->translation[0] = number(1);
        s->translation[1] = number(2);
    }
    if (n >= 4) {
        s->scale[0] = number(3);
        s->scale[1] = number(4);
    }
    if (n >= 5)
        s->setRotation(number(5));
    if (n >= 7) {
        s->pivot[0] = number(6);
        s->pivot[1] = number(7);
    }
    return 0;
}
