/*
 * Sends debugPrint text to an installed sink or, when the TARVENHOLT_DEBUG environment variable is
 * exactly "1", to stderr. The sink and its user pointer are set and read together under one mutex,
 * so a reader never pairs one sink with another's user value.
 */
#include "lang/Debug.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace lang {

namespace {

std::mutex g_sinkMutex;
DebugSink g_sink = nullptr;
void* g_sinkUser = nullptr;

bool debugEnabled() {
    // Read once on the first call; later changes to the variable have no effect.
    static const bool enabled = [] {
        const char* v = std::getenv("TARVENHOLT_DEBUG");
        return v && std::strcmp(v, "1") == 0;
    }();
    return enabled;
}

} // namespace

void debugPrint(const char* format, ...) {
    char text[2004];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 2003 bytes plus the terminator.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);

    DebugSink sink;
    void* user;
    {
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        sink = g_sink;
        user = g_sinkUser;
    }
    // Called outside the lock so a sink may itself build exceptions or print.
    if (sink)
        sink(text, user);
    else if (debugEnabled())
        std::fputs(text, stderr);
}

DebugSink setDebugSink(DebugSink sink, void* user) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    DebugSink old = g_sink;
    g_sink = sink;
    g_sinkUser = user;
    return old;
}

} // namespace lang
