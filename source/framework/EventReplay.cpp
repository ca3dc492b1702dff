/*
 * Turns replay text into a list of events and hands each one to the App entry points on its frame.
 * parse reads and checks every line up front, so a bad script fails before any frame runs.
 * fromEnvironment reads the whole file and passes it to parse. deliver then scans the stored list
 * once per frame and keeps file order within a frame.
 */
#include "framework/EventReplay.h"

#include "framework/App.h"
#include "lang/Throwable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace framework {

namespace {

enum Kind { KEY, BUTTON, MOVE, WHEEL, LEAVE };

} // namespace

EventReplay EventReplay::parse(const lang::String& text) {
    EventReplay replay;
    lang::Array<lang::String> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        std::string line = lines[i].c_str();
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        char kind[16] = {0}, state[8] = {0};
        Event e;
        float x = 0, y = 0;
        // Reads the frame, the kind and up to two numbers. A blank or comment-only line gives EOF,
        // and a line whose first token is not an integer gives 0; both are skipped. For example,
        // "12 move 40 30" gives n = 4.
        int n = std::sscanf(line.c_str(), "%d %15s %f %f", &e.frame, kind, &x, &y);
        if (n <= 0)
            continue;
        bool ok = n >= 2 && e.frame >= 0;
        if (ok && std::strcmp(kind, "key") == 0) {
            e.kind = KEY;
            // Key and button lines are scanned again, skipping frame and kind, for an integer code
            // and a state word of at most 7 characters; "3 key 65 down" gives a = 65 and state
            // "down".
            ok = std::sscanf(line.c_str(), "%*d %*s %d %7s", &e.a, state) == 2;
        } else if (ok && std::strcmp(kind, "button") == 0) {
            e.kind = BUTTON;
            ok = std::sscanf(line.c_str(), "%*d %*s %d %7s", &e.a, state) == 2;
        } else if (ok && std::strcmp(kind, "move") == 0) {
            e.kind = MOVE;
            e.x = x;
            e.y = y;
            ok = n == 4;
        } else if (ok && std::strcmp(kind, "wheel") == 0) {
            e.kind = WHEEL;
            // The notch count is read through %f and truncated, so "8 wheel -2" stores -2.
            e.a = static_cast<int>(x);
            ok = n == 3;
        } else if (ok && std::strcmp(kind, "leave") == 0) {
            e.kind = LEAVE;
        } else {
            ok = false;
        }
        if (ok && (e.kind == KEY || e.kind == BUTTON)) {
            ok = std::strcmp(state, "down") == 0 || std::strcmp(state, "up") == 0;
            e.down = std::strcmp(state, "down") == 0;
        }
        if (!ok)
            throw lang::Exception(lang::Format("Bad event line {0}: {1}", i + 1, lines[i]));
        replay.m_events.add(e);
    }
    return replay;
}

EventReplay EventReplay::fromEnvironment() {
    const char* path = std::getenv("TARVENHOLT_EVENTS");
    if (!path || !*path)
        return EventReplay();
    FILE* f = std::fopen(path, "rb");
    if (!f)
        throw lang::IOException(lang::Format("Failed to open {0}", path));
    std::string text;
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, got);
    std::fclose(f);
    return parse(lang::String(text.c_str(), static_cast<int>(text.size())));
}

void EventReplay::deliver(int frame, App& app) const {
    for (const Event& e : m_events) {
        if (e.frame != frame)
            continue;
        switch (e.kind) {
        case KEY:
            if (e.down)
                app.keyDown(e.a);
            else
                app.keyUp(e.a);
            break;
        case BUTTON:
            if (e.down)
                app.buttonDown(e.a);
            else
                app.buttonUp(e.a);
            break;
        case MOVE:
            app.pointerMoved(e.x, e.y);
            break;
        case WHEEL:
            app.wheel(e.a);
            break;
        default:
            app.releaseButtons();
            break;
        }
    }
}

} // namespace framework
