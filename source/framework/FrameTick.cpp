/*
 * Runs one frame: it holds or releases a captured pointer, then, when the context is ready,
 * advances its clock by the clamped dt, updates the application and posts quit 0 once the
 * application asks for it.
 */
#include "framework/FrameTick.h"

#include "framework/App.h"
#include "framework/MainLoop.h"
#include "gr/Context.h"

namespace framework {

FrameTick::FrameTick(App& app, gr::Context& context, MainLoop& loop, PointerGrab* grab)
    : m_app(app), m_context(context), m_loop(loop), m_grab(grab) {}

float FrameTick::clampDt(float dt) {
    // Written so that NaN also ends up at 0.
    if (!(dt > 0))
        return 0;
    // For example, 0.25 becomes 0.1 and -0.01 becomes 0.
    return dt > MAX_DT ? MAX_DT : dt;
}

void FrameTick::operator()(float dt) {
    // Pointer handling comes before the readiness check, so a captured pointer is released even
    // while no frame runs.
    if (m_grab && m_grab->isMouseCaptured()) {
        if (m_context.isReady() && !m_app.quitRequested())
            m_grab->holdPointer();
        else
            m_grab->releasePointer();
    }
    if (!m_context.isReady())
        return;

    dt = clampDt(dt);
    m_context.setTime(m_context.time() + dt);
    m_app.update(dt, &m_context, UPDATE_FRAME);

    if (m_app.quitRequested()) {
        if (m_grab)
            m_grab->releasePointer();
        m_loop.postQuit(0);
    }
}

} // namespace framework
