/*
 * Wraps std::thread around a cloned call. The constructor hands the clone and a shared running
 * flag to the static run, which calls the body, logs anything it throws, deletes the clone and
 * clears the flag. Because the flag is shared, isRunning stays valid whichever side ends first.
 * Destruction joins or detaches according to waitOnDestroy, and priority reads and changes go
 * through the pthread handle while the std::thread is joinable.
 */
#include "lang/Thread.h"

#include "lang/Debug.h"
#include "lang/Throwable.h"

#include <chrono>
#include <exception>
#include <pthread.h>

namespace lang {

Thread::Thread(const FuncBase& body, bool waitOnDestroy)
    : m_waitOnDestroy(waitOnDestroy), m_running(std::make_shared<std::atomic<bool>>(true)) {
    // The clone belongs to the new thread once it starts. If std::thread throws, the clone is
    // deleted here and the flag is set false, so it neither leaks nor reports running.
    FuncBase* clone = body.clone();
    try {
        m_thread = std::thread(&Thread::run, clone, m_running);
    } catch (...) {
        delete clone;
        m_running->store(false);
        throw Exception(Format("Creating thread failed"));
    }
}

Thread::~Thread() {
    if (!m_thread.joinable())
        return;
    // A Thread destroyed from inside its own body cannot join itself, so that case detaches even
    // when waitOnDestroy is set.
    if (m_waitOnDestroy && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    else
        m_thread.detach();
}

void Thread::run(FuncBase* body, std::shared_ptr<std::atomic<bool>> running) {
    // A thread body has nobody to report to: the thread ends, and what ended it
    // goes to the debug output. ThreadInterruptedException is the quiet way out.
    try {
        // ThreadInterruptedException derives from Throwable, so its handler must come before the
        // Throwable one to stay silent.
        body->call();
    } catch (const ThreadInterruptedException&) {
    } catch (const Throwable& e) {
        debugPrint("Thread ended by an exception: %s\n", e.getMessage().c_str());
    } catch (const std::exception& e) {
        debugPrint("Thread ended by an exception: %s\n", e.what());
    } catch (...) {
        debugPrint("Thread ended by an exception of unknown type\n");
    }
    delete body;
    // The flag turns false only after the body is deleted, so isRunning false means the body's
    // destructor has already run.
    running->store(false);
}

void Thread::join() {
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

int Thread::priority() const {
    if (!m_thread.joinable())
        return 0;
    int policy = 0;
    sched_param param{};
    // The const_cast is needed because native_handle is not a const member.
    std::thread& t = const_cast<std::thread&>(m_thread);
    if (pthread_getschedparam(t.native_handle(), &policy, &param) != 0)
        return 0;
    return param.sched_priority;
}

bool Thread::setPriority(int priority) {
    if (!m_thread.joinable())
        return false;
    int policy = 0;
    sched_param param{};
    if (pthread_getschedparam(m_thread.native_handle(), &policy, &param) != 0)
        return false;
    param.sched_priority = priority;
    // Keeps the current policy. A priority outside that policy's range makes the call fail, and
    // the method returns false.
    return pthread_setschedparam(m_thread.native_handle(), policy, &param) == 0;
}

void Thread::sleep(int millis) {
    if (millis > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(millis));
}

} // namespace lang
