/*
 * WebView forwards observer and load calls to its platform implementation.
 */
#include "pf/WebView.h"

namespace pf {

WebView::WebView() : m_impl(WebViewImpl::create()) {}

WebView::WebView(const lang::Ptr<WebViewImpl>& impl) : m_impl(impl) {}

// Detaching the observer keeps an implementation shared through the second constructor from
// calling back into an owner that may be gone.
WebView::~WebView() { m_impl->setObserver(nullptr, nullptr); }

void WebView::setObserver(WebViewObserver* observer, void* data) { m_impl->setObserver(observer, data); }

void WebView::load() { m_impl->load(); }

} // namespace pf
