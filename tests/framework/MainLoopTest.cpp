/*
 * Tests MainLoop and FrameTick against fakes. FakeClock moves only when the loop sleeps or a tick
 * advances it, FakePump runs queued lambdas as window messages, RecordingApp logs each dt and
 * flag, and RecordingGrab counts pointer holds and releases. MainLoop dispatches pending messages
 * before frames, measures dt between frame starts, limits the frame rate with 1 ms sleeps, and
 * stops on postQuit or after maxFrames. FrameTick clamps dt, advances the context's time, calls
 * App::update, and ends the loop and frees the pointer when asked to quit.
 */
#include "framework/App.h"
#include "framework/FrameTick.h"
#include "framework/MainLoop.h"

#include "support/gr/RecordingContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <vector>

using namespace framework;
using gr_test::RecordingContext;

namespace {

// Time moves only when the loop sleeps or a frame says how long it took.
class FakeClock : public Clock {
public:
    // Starts at one second in microseconds, so elapsed times are measured from a nonzero base.
    int64_t now = 1000000;
    int sleeps = 0;
    int64_t nowMicros() override { return now; }
    // Each sleep advances exactly 1000 µs and is counted, so the limiter's accuracy can be
    // checked.
    void sleepOneMilli() override {
        now += 1000;
        ++sleeps;
    }
};

class FakePump : public MessagePump {
public:
    bool active = true;
    std::deque<std::function<void()>> messages;
    int waits = 0;
    bool isActive() const override { return active; }
    bool dispatchPending() override {
        if (messages.empty())
            return false;
        auto m = messages.front();
        messages.pop_front();
        m();
        return true;
    }
    // A real pump would block here; the fake can only run a message already queued, so waiting on
    // an empty queue is a test failure.
    void waitAndDispatch() override {
        ++waits;
        if (!dispatchPending())
            ADD_FAILURE() << "blocked with no message";
    }
};

class RecordingApp : public App {
public:
    RecordingApp() : App(nullptr) {}
    std::vector<float> dts;
    std::vector<int> flags;
    // -1 never quits. Otherwise requestQuit is called once the update count reaches quitAfter.
    int quitAfter = -1;
    void update(float dt, gr::Context*, int f) override {
        dts.push_back(dt);
        flags.push_back(f);
        if (quitAfter >= 0 && static_cast<int>(dts.size()) >= quitAfter)
            requestQuit();
    }
};

class RecordingGrab : public PointerGrab {
public:
    bool captured = false;
    int holds = 0, releases = 0;
    bool isMouseCaptured() const override { return captured; }
    void holdPointer() override { ++holds; }
    void releasePointer() override { ++releases; }
};

} // namespace

// The first frame has dt 0. Each later dt is the time the previous tick added: 16000 µs gives
// 0.016, 500000 gives 0.5 unclamped, and 0 gives 0. No frame rate is set, so there are no sleeps.
TEST(MainLoop, MeasuresDtBetweenFrameStarts) {
    FakeClock clock;
    FakePump pump;
    LoopOptions o;
    MainLoop loop(pump, clock, o);
    std::vector<float> dts;
    std::vector<int64_t> frameTimes = {16000, 500000, 0, 33000};
    loop.setTick([&](float dt) {
        dts.push_back(dt);
        clock.now += frameTimes[dts.size() - 1];
        if (dts.size() == frameTimes.size())
            loop.postQuit(7);
    });
    EXPECT_EQ(loop.run(), 7);
    ASSERT_EQ(dts.size(), 4u);
    EXPECT_FLOAT_EQ(dts[0], 0.0f);
    EXPECT_FLOAT_EQ(dts[1], 0.016f);
    EXPECT_FLOAT_EQ(dts[2], 0.5f);
    EXPECT_FLOAT_EQ(dts[3], 0.0f);
    EXPECT_EQ(clock.sleeps, 0);
}

TEST(MainLoop, FrameLimiterHoldsEachFrameToItsPeriod) {
    FakeClock clock;
    FakePump pump;
    LoopOptions o;
    // 30 fps gives a period of 33333 µs. After 5000 µs of work, the loop sleeps in 1 ms steps
    // until the period has passed.
    o.frameRate = 30;
    o.maxFrames = 5;
    MainLoop loop(pump, clock, o);
    std::vector<int64_t> starts;
    loop.setTick([&](float) {
        starts.push_back(clock.now);
        clock.now += 5000; // the frame's own work
    });
    EXPECT_EQ(loop.run(), 0);
    ASSERT_EQ(starts.size(), 5u);
    for (size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GE(starts[i] - starts[i - 1], 33333);
        // 1 ms steps: never more than one step late.
        EXPECT_LT(starts[i] - starts[i - 1], 33333 + 1000);
    }
    // A slow frame needs no sleep.
    FakeClock slowClock;
    MainLoop slow(pump, slowClock, o);
    // 40000 µs already exceeds the 33333 µs period, so no sleep follows.
    slow.setTick([&](float) { slowClock.now += 40000; });
    slow.run();
    EXPECT_EQ(slowClock.sleeps, 0);
}

TEST(MainLoop, FixedDtAndFrameCount) {
    FakeClock clock;
    FakePump pump;
    LoopOptions o;
    // fixedDt replaces the measured 0.25 s in every frame.
    o.fixedDt = 0.016f;
    o.maxFrames = 3;
    MainLoop loop(pump, clock, o);
    std::vector<float> dts;
    int beforeLast = 0;
    size_t framesBeforeHook = 99;
    // The hook runs once, after two ticks and before the third, which is the last allowed by
    // maxFrames.
    loop.setBeforeLastFrame([&] {
        ++beforeLast;
        framesBeforeHook = dts.size();
    });
    loop.setTick([&](float dt) {
        dts.push_back(dt);
        clock.now += 250000;
    });
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(dts, (std::vector<float>{0.016f, 0.016f, 0.016f}));
    EXPECT_EQ(beforeLast, 1);
    EXPECT_EQ(framesBeforeHook, 2u);

    LoopOptions none;
    // maxFrames of 0 runs no tick and returns 0.
    none.maxFrames = 0;
    MainLoop empty(pump, clock, none);
    int ticks = 0;
    empty.setTick([&](float) { ++ticks; });
    EXPECT_EQ(empty.run(), 0);
    EXPECT_EQ(ticks, 0);
}

TEST(MainLoop, MessagesGoFirstAndInactiveWindowRunsNoFrames) {
    FakeClock clock;
    FakePump pump;
    LoopOptions o;
    MainLoop loop(pump, clock, o);
    std::vector<std::string> log;
    pump.messages.push_back([&] { log.push_back("m1"); });
    // m2 makes the window inactive, so no frame runs until m3 makes it active again.
    pump.messages.push_back([&] {
        log.push_back("m2");
        pump.active = false;
    });
    pump.messages.push_back([&] {
        log.push_back("m3");
        pump.active = true;
    });
    loop.setTick([&](float) {
        log.push_back("frame");
        if (log.size() > 4)
            loop.postQuit(0);
        else
            pump.messages.push_back([&] { log.push_back("m4"); });
    });
    loop.run();
    EXPECT_EQ(log, (std::vector<std::string>{"m1", "m2", "m3", "frame", "m4", "frame"}));
    // The loop must block exactly once, during the inactive spell.
    EXPECT_EQ(pump.waits, 1);
}

TEST(MainLoop, ScriptedRunsIgnoreActivation) {
    FakeClock clock;
    FakePump pump;
    pump.active = false;
    LoopOptions o;
    o.maxFrames = 2;
    // runWhileInactive runs frames despite the inactive pump and never waits for messages.
    o.runWhileInactive = true;
    MainLoop loop(pump, clock, o);
    int ticks = 0;
    loop.setTick([&](float) { ++ticks; });
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(pump.waits, 0);
}

// dt is clamped to [0, 0.1]. NaN becomes 0 and infinity becomes 0.1.
TEST(FrameTick, ClampsDt) {
    struct Case {
        float in, out;
    } cases[] = {
        {0.5f, 0.1f}, {0.1f, 0.1f}, {0.016f, 0.016f}, {0.0f, 0.0f}, {-0.2f, 0.0f}, {NAN, 0.0f}, {INFINITY, 0.1f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameTick::clampDt(c.in), c.out) << c.in;
}

TEST(FrameTick, AdvancesContextClockAndRunsApp) {
    FakeClock clock;
    FakePump pump;
    MainLoop loop(pump, clock, LoopOptions());
    RecordingApp app;
    lang::Ptr<RecordingContext> ctx = new RecordingContext(gr::RENDERER_GL2, 320, 200);
    FrameTick tick(app, *ctx, loop, nullptr);
    // 0.5 clamps to 0.1, and the context time reaches 0.1 + 0.02 = 0.12.
    tick(0.5f);
    tick(0.02f);
    EXPECT_EQ(app.dts, (std::vector<float>{0.1f, 0.02f}));
    EXPECT_EQ(app.flags, (std::vector<int>{UPDATE_FRAME, UPDATE_FRAME}));
    EXPECT_FLOAT_EQ(ctx->time(), 0.12f);
    EXPECT_FALSE(loop.quitPosted());

    // While the context is not ready, the tick skips the update and the time stays at 0.12.
    ctx->ready = false;
    tick(0.02f);
    EXPECT_EQ(app.dts.size(), 2u);
    EXPECT_FLOAT_EQ(ctx->time(), 0.12f);
}

TEST(FrameTick, QuitRequestEndsLoopAndFreesPointer) {
    FakeClock clock;
    FakePump pump;
    MainLoop loop(pump, clock, LoopOptions());
    RecordingApp app;
    // The second update requests quit. FrameTick then posts quit to the loop, and run returns 0
    // after two frames.
    app.quitAfter = 2;
    RecordingGrab grab;
    grab.captured = true;
    lang::Ptr<RecordingContext> ctx = new RecordingContext(gr::RENDERER_GL2, 320, 200);
    FrameTick tick(app, *ctx, loop, &grab);
    loop.setTick([&](float dt) { tick(dt); });
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(app.dts.size(), 2u);
    // Held in both frames, released when the application asked to quit.
    EXPECT_EQ(grab.holds, 2);
    EXPECT_EQ(grab.releases, 1);
}

TEST(FrameTick, CapturedPointerIsReleasedWhileContextCannotDraw) {
    FakeClock clock;
    FakePump pump;
    MainLoop loop(pump, clock, LoopOptions());
    RecordingApp app;
    RecordingGrab grab;
    lang::Ptr<RecordingContext> ctx = new RecordingContext(gr::RENDERER_GL2, 320, 200);
    FrameTick tick(app, *ctx, loop, &grab);
    // When the pointer is not captured, neither hold nor release is called.
    tick(0.01f);
    EXPECT_EQ(grab.holds + grab.releases, 0); // not captured: untouched
    grab.captured = true;
    // A captured pointer is released and not held while the context cannot draw.
    ctx->ready = false;
    tick(0.01f);
    EXPECT_EQ(grab.holds, 0);
    EXPECT_EQ(grab.releases, 1);
}
