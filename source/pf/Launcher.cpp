/*
 * Launcher forwards each open request to the platform implementation made by LauncherImpl::create.
 */
#include "pf/Launcher.h"

namespace pf {

Launcher::Launcher() : m_impl(LauncherImpl::create()) {}

Launcher::~Launcher() {}

bool Launcher::open(const lang::String& address) { return m_impl->open(address); }

} // namespace pf
