/*
 * Renders and reports messages for the exception tree. The message box handler is held in an
 * atomic, where null stands for the stderr default. report prints the message to stdout, then
 * passes it to the installed handler, or to the default when none is set or headless mode is on.
 */
#include "lang/Throwable.h"

#include "lang/Debug.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lang {

namespace {

MessageBoxAnswer defaultMessageBox(const char* text, const char* caption) {
    std::fprintf(stderr, "%s\n%s\n", caption, text);
    return MessageBoxAnswer::Ignore;
}

std::atomic<MessageBoxHandler> g_messageBox{nullptr};

bool headless() {
    const char* v = std::getenv("TARVENHOLT_HEADLESS");
    // Only the exact value "1" turns headless mode on.
    return v && std::strcmp(v, "1") == 0;
}

} // namespace

// Uses the constructor without a message, so nothing is rendered or logged.
void throwOutOfMemory() { throw OutOfMemoryException(); }

Throwable::Throwable(const Format& message) : m_format(message) {
    char text[256];
    // A malformed message must not turn the exception being built into a
    // different one; show its raw text instead.
    try {
        m_format.format(text, sizeof(text));
    } catch (...) {
        message.text().get(text, sizeof(text));
    }
    debugPrint("Created Throwable( \"%s\" )\n", text);
}

String Throwable::getMessage() const {
    try {
        // Only FormatException falls back to the raw text; anything else thrown while rendering
        // propagates to the caller.
        return m_format.toString();
    } catch (const FormatException&) {
        return m_format.text();
    }
}

void Throwable::report() const {
    String message = getMessage();
    std::printf("EXCEPTION: %s\n", message.c_str());
    // Flushed so the line is out before the handler is asked, since that handler may block or end
    // the process.
    std::fflush(stdout);
    MessageBoxHandler handler = g_messageBox.load();
    if (!handler || headless())
        handler = defaultMessageBox;
    if (handler(message.c_str(), "C++ Exception Generated!") == MessageBoxAnswer::Abort)
        std::exit(-1);
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxHandler old = g_messageBox.exchange(handler);
    return old;
}

} // namespace lang
