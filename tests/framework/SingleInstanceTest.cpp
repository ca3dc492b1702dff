/*
 * Exercises the POSIX single-instance guard, where the first object to acquire a name holds a
 * socket in the given folder. A later acquire for the same name fails and makes the holder's raise
 * handler run. That handler runs asynchronously, so the tests poll its counter with waitFor.
 */
#include "framework/posix/SingleInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

using framework::SingleInstance;

namespace {

lang::String tempFolder() {
    std::string t = testing::TempDir();
    // Drops one trailing slash, so the folder is passed without a final separator.
    if (!t.empty() && t.back() == '/')
        t.pop_back();
    return lang::String(t.c_str());
}

bool waitFor(const std::atomic<int>& value, int expected) {
    // Polls every 10 ms for at most 200 rounds (about two seconds), then reports whether the
    // counter reached the expected value.
    for (int i = 0; i < 200 && value.load() < expected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return value.load() >= expected;
}

} // namespace

TEST(SingleInstance, SecondInstanceAsksFirstToRaise) {
    // The name holds slashes and the process id, so parallel runs get distinct names and acquire
    // has to succeed despite the separators.
    std::string name = "/some/dir/tarvenholt-test-" + std::to_string(getpid());
    std::atomic<int> raises{0};
    {
        SingleInstance first(name.c_str(), tempFolder());
        first.setRaiseHandler([&] { ++raises; });
        ASSERT_TRUE(first.acquire());
        EXPECT_EQ(access(first.socketPath().c_str(), F_OK), 0);

        SingleInstance second(name.c_str(), tempFolder());
        EXPECT_FALSE(second.acquire());
        EXPECT_TRUE(waitFor(raises, 1));
        SingleInstance third(name.c_str(), tempFolder());
        EXPECT_FALSE(third.acquire());
        EXPECT_TRUE(waitFor(raises, 2));

        // Another program name is another instance.
        SingleInstance other((name + "-other").c_str(), tempFolder());
        EXPECT_TRUE(other.acquire());
    }
    // Leaving the block destroys every instance; exactly the two refusals must have raised the
    // first one.
    EXPECT_EQ(raises.load(), 2);
    // Once the first has ended, the next start is first again, and its stale
    // socket file is gone.
    SingleInstance next(name.c_str(), tempFolder());
    EXPECT_NE(access(next.socketPath().c_str(), F_OK), 0);
    EXPECT_TRUE(next.acquire());
}

TEST(SingleInstance, LongNamesStillFitASocketAddress) {
    std::string name(300, 'x');
    SingleInstance a(name.c_str(), tempFolder());
    // A 300-character name must still give a path shorter than 108 characters, and names that
    // differ only in one last character must map to different paths.
    EXPECT_LT(a.socketPath().length(), 108);
    SingleInstance b((name + "y").c_str(), tempFolder());
    EXPECT_NE(a.socketPath(), b.socketPath());
    EXPECT_TRUE(a.acquire());
    EXPECT_FALSE(SingleInstance(name.c_str(), tempFolder()).acquire());
}
