// The main loop: dispatches window messages and runs frames while the window is active.
#pragma once

#include <cstdint>
#include <functional>

namespace framework {

// Time source of the loop; tests replace it.
class Clock {
public:
    virtual ~Clock() {}
    virtual int64_t nowMicros() = 0;
    virtual void sleepOneMilli() = 0;
};

// The window layer as the loop sees it.
class MessagePump {
public:
    virtual ~MessagePump() {}
    virtual bool isActive() const = 0;
    // Dispatches one waiting message; false when none waits.
    virtual bool dispatchPending() = 0;
    // Blocks until a message arrives, then dispatches it.
    virtual void waitAndDispatch() = 0;
};

struct LoopOptions {
    // Frames per second to limit to; 0 runs as fast as the device presents.
    int frameRate = 0;
    // Stop after this many frames (scripted runs); -1 runs until quit.
    int maxFrames = -1;
    // Every frame gets this dt when >= 0 instead of the measured one.
    float fixedDt = -1;
    // Run frames even while the window is inactive (scripted runs, which
    // must not wait for a focus that may never come).
    bool runWhileInactive = false;
};

class MainLoop {
public:
    using Tick = std::function<void(float dt)>;

    MainLoop(MessagePump& pump, Clock& clock, const LoopOptions& options);

    // Called with the measured dt for every frame.
    void setTick(Tick tick) { m_tick = std::move(tick); }
    // Called before the last frame of a run with a frame limit.
    void setBeforeLastFrame(std::function<void()> hook) { m_beforeLast = std::move(hook); }

    // Runs until postQuit; returns its code.
    int run();
    void postQuit(int code);
    bool quitPosted() const { return m_quit; }
    // The code posted so far, 0 before any.
    int exitCode() const { return m_exitCode; }
    int framesRun() const { return m_frames; }

private:
    void frame();

    MessagePump& m_pump;
    Clock& m_clock;
    LoopOptions m_options;
    Tick m_tick;
    std::function<void()> m_beforeLast;
    int64_t m_last = 0;
    int m_frames = 0;
    bool m_quit = false;
    int m_exitCode = 0;
};

} // namespace framework
