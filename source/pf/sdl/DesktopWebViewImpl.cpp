// No embedded browser on the desktop: a load ends at once with nothing loaded.
#include "pf/WebViewImpl.h"
#include "pf/WebViewObserver.h"

namespace pf {

namespace {

class DesktopWebViewImpl : public WebViewImpl {
public:
    void load() override {
        if (WebViewObserver* o = observer())
            o->webViewPageLoaded(false, lang::String(), observerData());
    }
};

} // namespace

lang::Ptr<WebViewImpl> WebViewImpl::create() { return new DesktopWebViewImpl(); }

} // namespace pf
