// What a web view reports to its owner.
#pragma once

#include "lang/String.h"

namespace pf {

class WebViewObserver {
public:
    virtual ~WebViewObserver() {}
    // A load ended; loaded is false when no page could be shown. data is the
    // value given when the observer was attached.
    virtual void webViewPageLoaded(bool loaded, const lang::String& title, void* data) = 0;
    // Asked by views that let their owner choose how to handle a request.
    virtual int webViewQuery() = 0;
    virtual void webViewNotification() = 0;
};

} // namespace pf
