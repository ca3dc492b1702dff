// Base of every device object a context creates.
#pragma once

#include "lang/Object.h"

namespace gr {

class ContextObject : public lang::Object {
public:
    // Lock flags of Primitive::lock.
    enum LockFlags { LOCK_WRITE = 2, LOCK_KEEP_INDICES = 4 };

    // Only primitives do anything on lock and unlock.
    virtual void lock(int /*flags*/) {}
    virtual void unlock() {}
    // The same kind for every class of the engine.
    virtual int objectKind() const { return 3; }
};

} // namespace gr
