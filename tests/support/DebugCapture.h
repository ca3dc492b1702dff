// Everything debugPrint writes while it is alive, for the tests that check the
// engine's debug messages.
#pragma once

#include "lang/Debug.h"

#include <string>

namespace gamelayer_test {

class DebugCapture {
public:
    std::string text;
    DebugCapture() { m_previous = lang::setDebugSink(&DebugCapture::sink, this); }
    ~DebugCapture() { lang::setDebugSink(m_previous, nullptr); }

    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

private:
    lang::DebugSink m_previous;
    static void sink(const char* t, void* user) { static_cast<DebugCapture*>(user)->text += t; }
};

} // namespace gamelayer_test
