// Keeps a second copy of the program from running: the first holds a lock
// file, and a second one asks it over a local socket to come to the front.
#pragma once

#include "lang/String.h"

#include <atomic>
#include <functional>
#include <thread>

namespace framework {

class SingleInstance {
public:
    // name is argument 0 of the program; the lock file and the socket are
    // named after it in folder ($XDG_RUNTIME_DIR, else /tmp, by default).
    explicit SingleInstance(const lang::String& name, const lang::String& folder = defaultFolder());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when no other instance holds the lock; this one then holds it
    // until destroyed and listens for raise requests. False when another
    // instance runs: it has been asked to come to the front.
    bool acquire();

    // onRaise runs on a listener thread for every request of a later instance.
    void setRaiseHandler(std::function<void()> onRaise) { m_onRaise = std::move(onRaise); }

    const lang::String& lockPath() const { return m_lockPath; }
    const lang::String& socketPath() const { return m_socketPath; }

    static lang::String defaultFolder();

private:
    void startListening();
    void listenLoop();
    bool askFirstToRaise();

    lang::String m_lockPath;
    lang::String m_socketPath;
    int m_lockFd = -1;
    int m_listenFd = -1;
    int m_stopPipe[2] = {-1, -1};
    std::thread m_listener;
    std::function<void()> m_onRaise;
};

} // namespace framework
