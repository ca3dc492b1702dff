// Mutual exclusion; copies share the same underlying mutex.
#pragma once

#include "lang/MutexImpl.h"
#include "lang/Object.h"

namespace lang {

class Mutex {
public:
    Mutex();

    // Waits without time limit.
    void lock() { m_impl->mutex.lock(); }
    // Succeeds only when the mutex is free right now.
    bool tryLock() { return m_impl->mutex.try_lock(); }
    void unlock() { m_impl->mutex.unlock(); }

private:
    Ptr<MutexImpl> m_impl;
};

// Holds a Mutex for the lifetime of a scope.
class MutexLock {
public:
    explicit MutexLock(Mutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~MutexLock() { m_mutex.unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& m_mutex;
};

} // namespace lang
