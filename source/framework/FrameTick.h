// One frame of the main loop: clamps dt, advances the context clock and runs the application.
#pragma once

namespace gr {
class Context;
}

namespace framework {

class App;
class MainLoop;

// Pointer capture as the frame tick needs it; the window layer implements it.
class PointerGrab {
public:
    virtual ~PointerGrab() {}
    virtual bool isMouseCaptured() const = 0;
    // Keeps the pointer in the window and puts it at the client centre.
    virtual void holdPointer() = 0;
    virtual void releasePointer() = 0;
};

class FrameTick {
public:
    // Longest step one frame may advance the game, in seconds: after a stall
    // (a dragged window, a breakpoint) the game resumes instead of jumping.
    static constexpr float MAX_DT = 0.1f;

    FrameTick(App& app, gr::Context& context, MainLoop& loop, PointerGrab* grab);

    void operator()(float dt);

    static float clampDt(float dt);

private:
    App& m_app;
    gr::Context& m_context;
    MainLoop& m_loop;
    PointerGrab* m_grab;
};

} // namespace framework
