/*
 * Locale builds its platform implementation at construction and passes language queries straight
 * to it.
 */
#include "pf/Locale.h"

namespace pf {

Locale::Locale() : m_impl(LocaleImpl::create()) {}

Locale::~Locale() {}

lang::Array<lang::String> Locale::preferredLanguages() const { return m_impl->preferredLanguages(); }

} // namespace pf
