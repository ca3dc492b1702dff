// Scripted input for test runs: a text file of events, each delivered to the
// application just before the frame it names, through the same entry points
// the window layer uses. Enabled by TARVENHOLT_EVENTS=<file>; unused otherwise.
//
// One event per line, "#" starts a comment; frames count from 0:
//   <frame> key <code> down|up        key codes as in App.h
//   <frame> button <0|1|2> down|up    left, middle, right
//   <frame> move <x> <y>
//   <frame> wheel <notches>
//   <frame> leave                     the pointer left the window
#pragma once

#include "lang/Array.h"
#include "lang/String.h"

namespace framework {

class App;

class EventReplay {
public:
    // Throws lang::Exception "Bad event line {0}: {1}" for a line it cannot read.
    static EventReplay parse(const lang::String& text);
    // Reads the file named by TARVENHOLT_EVENTS; empty when it is not set.
    // Throws lang::IOException when the file cannot be read.
    static EventReplay fromEnvironment();

    bool empty() const { return m_events.empty(); }
    // Delivers the events of frame to app.
    void deliver(int frame, App& app) const;

private:
    struct Event {
        int frame = 0;
        int kind = 0;
        int a = 0;
        float x = 0;
        float y = 0;
        bool down = false;
    };
    lang::Array<Event> m_events;
};

} // namespace framework
