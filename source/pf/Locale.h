// The user's preferred languages.
#pragma once

#include "pf/LocaleImpl.h"

namespace pf {

class Locale : public lang::Object {
public:
    Locale();
    explicit Locale(const lang::Ptr<LocaleImpl>& impl) : m_impl(impl) {}
    ~Locale() override;

    // Most preferred first, as "language_REGION" texts.
    lang::Array<lang::String> preferredLanguages() const;

private:
    lang::Ptr<LocaleImpl> m_impl;
};

} // namespace pf
