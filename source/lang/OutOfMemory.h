// Allocation-failure hook for the header-only containers, so that Array.h and
// Hashtable.h need not pull in the whole exception tree.
#pragma once

namespace lang {

// Throws OutOfMemoryException (empty message).
[[noreturn]] void throwOutOfMemory();

} // namespace lang
