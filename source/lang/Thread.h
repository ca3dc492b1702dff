// An operating-system thread running a bound call.
#pragma once

#include "lang/Func.h"
#include "lang/Object.h"

#include <atomic>
#include <memory>
#include <thread>

namespace lang {

class Thread : public Object {
public:
    // Clones body and starts at once. Anything the body throws ends the thread
    // quietly. Throws Exception "Creating thread failed" when no thread starts.
    Thread(const FuncBase& body, bool waitOnDestroy);
    // Waits for the body when waitOnDestroy was set; otherwise detaches it.
    ~Thread() override;

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Waits for the body to return (no-op when already joined or detached).
    void join();
    bool isRunning() const { return m_running->load(); }

    // The scheduling priority of the thread within its current policy
    // (0 for the normal time-sharing policy); 0 once joined or detached.
    int priority() const;
    // Returns false when the system refuses the change.
    bool setPriority(int priority);

    static void sleep(int millis);

private:
    std::thread m_thread;
    bool m_waitOnDestroy;
    // Shared with the running thread, which may outlive a detached Thread.
    std::shared_ptr<std::atomic<bool>> m_running;

    // Owns body and destroys it when done.
    static void run(FuncBase* body, std::shared_ptr<std::atomic<bool>> running);
};

} // namespace lang
