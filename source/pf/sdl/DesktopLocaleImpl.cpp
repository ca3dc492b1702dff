// The desktop answers with the one language the game ships.
#include "pf/LocaleImpl.h"

namespace pf {

namespace {

class DesktopLocaleImpl : public LocaleImpl {
public:
    lang::Array<lang::String> preferredLanguages() const override {
        lang::Array<lang::String> languages;
        languages.add("en_EN");
        return languages;
    }
};

} // namespace

lang::Ptr<LocaleImpl> LocaleImpl::create() { return new DesktopLocaleImpl(); }

} // namespace pf
