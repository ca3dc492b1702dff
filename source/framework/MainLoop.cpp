/*
 * run alternates message dispatch with frames. Each frame measures dt from the clock, calls the
 * tick and can sleep to hold the frame rate.
 */
#include "framework/MainLoop.h"

namespace framework {

MainLoop::MainLoop(MessagePump& pump, Clock& clock, const LoopOptions& options)
    : m_pump(pump), m_clock(clock), m_options(options) {}

void MainLoop::postQuit(int code) {
    if (!m_quit) {
        m_quit = true;
        m_exitCode = code;
    }
}

int MainLoop::run() {
    m_last = m_clock.nowMicros();
    // A limit of 0 posts the quit before the loop, so no frame runs.
    if (m_options.maxFrames == 0)
        postQuit(0);
    while (!m_quit) {
        if (m_pump.isActive() || m_options.runWhileInactive) {
            // Pending messages are drained one per pass before a frame runs.
            if (m_pump.dispatchPending())
                continue;
            frame();
        } else {
            m_pump.waitAndDispatch();
        }
    }
    return m_exitCode;
}

void MainLoop::frame() {
    int64_t now = m_clock.nowMicros();
    float dt = static_cast<float>(now - m_last) * 1e-6f;
    m_last = now;
    if (m_options.fixedDt >= 0)
        dt = m_options.fixedDt;

    // With maxFrames 3, the frame entered with m_frames at 2 is the last one.
    bool last = m_options.maxFrames >= 0 && m_frames + 1 >= m_options.maxFrames;
    if (last && m_beforeLast)
        m_beforeLast();
    if (m_tick)
        m_tick(dt);
    ++m_frames;
    if (last)
        postQuit(0);

    if (m_options.frameRate > 0) {
        // At 60 fps the period is 16666 µs, counted from this frame's start.
        int64_t period = 1000000 / m_options.frameRate;
        while (m_clock.nowMicros() - now < period)
            m_clock.sleepOneMilli();
    }
}

} // namespace framework
