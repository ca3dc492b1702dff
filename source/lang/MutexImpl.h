// The shared operating-system mutex behind Mutex.
#pragma once

#include "lang/Object.h"

#include <mutex>

namespace lang {

class MutexImpl : public Object {
public:
    std::mutex mutex;
};

} // namespace lang
