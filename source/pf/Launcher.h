// Opens addresses in the system's browser or handler.
#pragma once

#include "pf/LauncherImpl.h"

namespace pf {

class Launcher : public lang::Object {
public:
    Launcher();
    explicit Launcher(const lang::Ptr<LauncherImpl>& impl) : m_impl(impl) {}
    ~Launcher() override;

    // Hands the address to the system; true when the request was made. Whether
    // a browser then shows it is not known here.
    bool open(const lang::String& address);

private:
    lang::Ptr<LauncherImpl> m_impl;
};

} // namespace pf
