/*
 * Runs Worker's methods on Thread objects. The tests check that bodies run, that destroying or
 * joining a thread waits for its body, that exceptions thrown in a body are caught and logged to
 * the debug sink, and that Mutex copies share one lock. Worker's counter and lastArg are guarded
 * by its mutex, while calls is atomic so each body can count itself without the lock.
 */
#include "lang/Debug.h"
#include "lang/Mutex.h"
#include "lang/Thread.h"
#include "lang/Throwable.h"
#include "lang/Time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>

using namespace lang;

namespace {
struct Worker {
    Mutex mutex;
    int counter = 0;
    std::atomic<int> calls{0};
    String lastArg;

    void count() {
        // Each call adds 10000 under the lock, so two concurrent calls must total exactly 20000.
        for (int i = 0; i < 10000; ++i) {
            MutexLock lock(mutex);
            ++counter;
        }
        ++calls;
    }
    void named(String arg) {
        MutexLock lock(mutex);
        lastArg = arg;
        ++calls;
    }
    void byRef(const String& arg) {
        MutexLock lock(mutex);
        lastArg = arg + "!";
        ++calls;
    }
    void interrupted() {
        ++calls;
        throw ThreadInterruptedException();
    }
    void failing() {
        ++calls;
        throw Exception(Format("boom"));
    }
    // Runs until released, so the thread is still alive while a test looks at it.
    std::atomic<bool> release{false};
    // Polls the flag every millisecond. Thread::sleep takes milliseconds, as the sleep test's
    // 20000-microsecond lower bound shows.
    void held() {
        while (!release.load())
            Thread::sleep(1);
        ++calls;
    }
};
} // namespace

TEST(Thread, RunsBodiesAndWaitsOnDestroy) {
    Worker w;
    {
        Ptr<Thread> a = new Thread(Func1<Worker>(&w, &Worker::count), true);
        Ptr<Thread> b = new Thread(Func1<Worker>(&w, &Worker::count), true);
    }
    // Both Ptr handles went out of scope above, so this check relies on a thread's destruction
    // waiting for its body.
    EXPECT_EQ(w.counter, 20000);
    EXPECT_EQ(w.calls.load(), 2);
}

TEST(Thread, PassesAStringAndSwallowsExceptions) {
    Worker w;
    {
        Thread t1(Func2<Worker>(&w, &Worker::named, "version"), true);
        Thread t2(Func1<Worker>(&w, &Worker::interrupted), true);
        Thread t3(Func1<Worker>(&w, &Worker::failing), true);
        t1.join();
        EXPECT_FALSE(t1.isRunning());
    }
    EXPECT_STREQ(w.lastArg.c_str(), "version");
    // One call each from the named, interrupted and failing bodies; the two throwing bodies did
    // not end the process.
    EXPECT_EQ(w.calls.load(), 3);
    Thread(Func2<Worker, const String&>(&w, &Worker::byRef, "ref"), true).join();
    EXPECT_STREQ(w.lastArg.c_str(), "ref!");
}

TEST(Thread, WhatEndsABodyGoesToTheDebugOutput) {
    struct Log {
        std::mutex mutex;
        std::string text;
    } log;
    // The sink is a captureless lambda that gets the log as user data. The mutex guards the text
    // because the bodies write from their own threads.
    DebugSink previous = setDebugSink(
        [](const char* text, void* user) {
            Log* l = static_cast<Log*>(user);
            std::lock_guard<std::mutex> lock(l->mutex);
            l->text += text;
        },
        &log);
    Worker w;
    Thread(Func1<Worker>(&w, &Worker::failing), true).join();
    Thread(Func1<Worker>(&w, &Worker::interrupted), true).join();
    setDebugSink(previous, nullptr);
    EXPECT_NE(std::string::npos, log.text.find("Thread ended by an exception: boom\n"));
    // Interruption is the quiet way out.
    EXPECT_EQ(log.text.find("Thread ended"), log.text.rfind("Thread ended"));
}

TEST(Thread, PriorityAndSleep) {
    Worker w;
    Thread t(Func1<Worker>(&w, &Worker::held), true);
    EXPECT_EQ(t.priority(), 0); // normal time-sharing threads have priority 0
    EXPECT_TRUE(t.setPriority(0));
    w.release = true;
    t.join();
    EXPECT_EQ(t.priority(), 0);
    int64_t start = currentTimeMicros();
    Thread::sleep(20);
    int64_t elapsed = currentTimeMicros() - start;
    EXPECT_GE(elapsed, 20000);
    EXPECT_LT(elapsed, 5000000);
}

TEST(Mutex, TryLockOnlyWhenFree) {
    Mutex m;
    Mutex shared = m; // copies share the mutex
    ASSERT_TRUE(m.tryLock());
    std::atomic<int> result{-1};
    std::thread other([&] { result = shared.tryLock() ? 1 : 0; });
    other.join();
    EXPECT_EQ(result.load(), 0);
    m.unlock();
    std::thread again([&] {
        result = shared.tryLock() ? 1 : 0;
        if (result)
            shared.unlock();
    });
    again.join();
    EXPECT_EQ(result.load(), 1);
}
