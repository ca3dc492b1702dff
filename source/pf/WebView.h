// An embedded web page. The desktop has no embedded browser: every load
// reports at once that nothing was loaded.
#pragma once

#include "pf/WebViewImpl.h"
#include "pf/WebViewObserver.h"

namespace pf {

class WebView : public lang::Object {
public:
    WebView();
    explicit WebView(const lang::Ptr<WebViewImpl>& impl);
    ~WebView() override;

    // The observer must outlive the view or be detached with null.
    void setObserver(WebViewObserver* observer, void* data = nullptr);
    // Loads, or loads again, the view's content.
    void load();

private:
    lang::Ptr<WebViewImpl> m_impl;
};

} // namespace pf
