// Platform side of Launcher.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

namespace pf {

class LauncherImpl : public lang::Object {
public:
    virtual bool open(const lang::String& address) = 0;

    static lang::Ptr<LauncherImpl> create();
};

} // namespace pf
