// Diagnostics nobody but developers sees.
#pragma once

namespace lang {

// printf-style; the text (at most 2003 bytes) goes to stderr when
// TARVENHOLT_DEBUG=1 and nowhere otherwise, unless a sink is installed.
void debugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A sink receives every debugPrint text in place of stderr. Returns the
// previous sink; null restores the default behaviour.
using DebugSink = void (*)(const char* text, void* user);
DebugSink setDebugSink(DebugSink sink, void* user);

} // namespace lang
