// Platform side of WebView.
#pragma once

#include "lang/Object.h"

namespace pf {

class WebViewObserver;

class WebViewImpl : public lang::Object {
public:
    void setObserver(WebViewObserver* observer, void* data) {
        m_observer = observer;
        m_data = data;
    }
    WebViewObserver* observer() const { return m_observer; }
    void* observerData() const { return m_data; }

    // Starts loading the view's content; the observer hears when it ends.
    virtual void load() = 0;

    static lang::Ptr<WebViewImpl> create();

private:
    WebViewObserver* m_observer = nullptr;
    void* m_data = nullptr;
};

} // namespace pf
