// The message of the exception a piece of code throws.
#pragma once

#include "lang/Throwable.h"

#include <functional>
#include <string>

namespace tvhtest {

// The message of the E (by default any engine exception) that fn throws, or
// "<no exception>". An exception of another type passes through, which fails
// the test that expected E.
template <class E = lang::Throwable>
std::string messageOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const E& e) {
        return e.getMessage().c_str();
    }
    return "<no exception>";
}

} // namespace tvhtest
