/*
 * Checks Throwable. Constructing one writes a debug line, and the message is formatted while the
 * format text is kept. Catches work through the base classes, and broken format text is kept as
 * written. report() prints to stdout and then asks the installed message box handler, unless
 * TARVENHOLT_HEADLESS is set; an Abort answer ends the process with code 255.
 */
#include "lang/Debug.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

#include <string>

using namespace lang;

namespace {
void capture(const char* text, void* user) { static_cast<std::string*>(user)->append(text); }

MessageBoxAnswer g_answer = MessageBoxAnswer::Ignore;
std::string g_boxText, g_boxCaption;
// Records what report() passes to the box and answers with whatever g_answer holds.
MessageBoxAnswer recordBox(const char* text, const char* caption) {
    g_boxText = text;
    g_boxCaption = caption;
    return g_answer;
}
} // namespace

TEST(Throwable, ConstructionWritesDebugLineAndKeepsFormat) {
    std::string log;
    setDebugSink(capture, &log);
    IOException e(Format("File {0} missing", "a.txt"));
    setDebugSink(nullptr, nullptr);
    EXPECT_EQ(log, "Created Throwable( \"File a.txt missing\" )\n");
    EXPECT_STREQ(e.getMessage().c_str(), "File a.txt missing");
    // getFormat keeps the text with its placeholder, while getMessage holds the substituted
    // result.
    EXPECT_STREQ(e.getFormat().text().c_str(), "File {0} missing");
}

TEST(Throwable, HierarchyCatchesByBase) {
    try {
        throw FileNotFoundException(Format("nope"));
    } catch (const IOException& e) {
        EXPECT_STREQ(e.getMessage().c_str(), "nope");
    }
    try {
        throw DataCorruptedException(Format("bad"));
    } catch (const Exception& e) {
        EXPECT_STREQ(e.getMessage().c_str(), "bad");
    }
    try {
        throw OutOfMemoryException();
    } catch (const Throwable& e) {
        // Constructed without a Format, the message is empty.
        EXPECT_STREQ(e.getMessage().c_str(), "");
    }
}

TEST(Throwable, MalformedMessageDoesNotReplaceTheException) {
    // The message's own placeholder is broken; the exception must stay what it is.
    try {
        throw LuaException(Format("oops {"));
    } catch (const LuaException& e) {
        EXPECT_STREQ(e.getMessage().c_str(), "oops {");
    }
    try {
        throw GraphicsException(Format("missing {3}"));
    } catch (const GraphicsException& e) {
        EXPECT_STREQ(e.getMessage().c_str(), "missing {3}");
    }
}

TEST(Throwable, ReportUsesTheInstalledBox) {
    setMessageBoxHandler(recordBox);
    g_answer = MessageBoxAnswer::Retry;
    testing::internal::CaptureStdout();
    // A Retry answer lets report() return, so the captured stdout and the recorded box can be
    // checked.
    Exception(Format("level {0} broken", 3)).report();
    std::string out = testing::internal::GetCapturedStdout();
    setMessageBoxHandler(nullptr);
    EXPECT_EQ(out, "EXCEPTION: level 3 broken\n");
    EXPECT_EQ(g_boxText, "level 3 broken");
    EXPECT_EQ(g_boxCaption, "C++ Exception Generated!");
}

TEST(Throwable, HeadlessRunsNeverAskTheBox) {
    setenv("TARVENHOLT_HEADLESS", "1", 1);
    setMessageBoxHandler([](const char*, const char*) { return MessageBoxAnswer::Abort; });
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Exception(Format("quiet")).report(); // returns: the headless box answers Ignore
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    setMessageBoxHandler(nullptr);
    unsetenv("TARVENHOLT_HEADLESS");
    EXPECT_EQ(out, "EXCEPTION: quiet\n");
    // In headless runs the caption and message go to stderr instead of to the handler.
    EXPECT_NE(err.find("C++ Exception Generated!"), std::string::npos);
    EXPECT_NE(err.find("quiet"), std::string::npos);
}

TEST(ThrowableDeathTest, AbortEndsTheProcess) {
    // The death test runs in a child process, so installing the Abort handler there leaves the
    // other tests untouched.
    EXPECT_EXIT(
        {
            setMessageBoxHandler([](const char*, const char*) { return MessageBoxAnswer::Abort; });
            Exception(Format("fatal")).report();
        },
        testing::ExitedWithCode(255), "");
}
