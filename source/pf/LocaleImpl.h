// Platform side of Locale.
#pragma once

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace pf {

class LocaleImpl : public lang::Object {
public:
    virtual lang::Array<lang::String> preferredLanguages() const = 0;

    // The implementation of this platform.
    static lang::Ptr<LocaleImpl> create();
};

} // namespace pf
