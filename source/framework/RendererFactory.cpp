/*
 * Tries renderer codes in order through the creator. Every failure, whether a bad code, a null
 * context or an exception, becomes one paragraph. When all codes fail, the paragraphs are thrown
 * together.
 */
#include "framework/RendererFactory.h"

#include "framework/Renderers.h"
#include "lang/Throwable.h"

#include <exception>

namespace framework {

lang::Ptr<gr::Context> RendererFactory::create(const lang::Array<int>& preference) const
{
    lang::Array<int> codes = preference;
    if (codes.size() == 0) {
        codes.add(gr::RENDERER_GL2);
        codes.add(gr::RENDERER_GL1);
    }
    lang::String failures;
    for (int i = 0; i < codes.size(); ++i) {
        int code = codes[i];
        lang::String reason;
        try {
            // Out-of-range codes throw here so the catch below records them like any other
            // failure.
            if (code < 0 || code >= gr::RENDERER_COUNT)
                throw lang::GraphicsException("Not supported");
            lang::Ptr<gr::Context> context = m_creator(code);
            if (context)
                return context;
            reason = "Not supported";
        } catch (const lang::Throwable& e) {
            reason = e.getMessage();
        } catch (const std::exception& e) {
            reason = e.what();
        }
        // Out-of-range codes have no table entry and show as "?".
        const char* name = code >= 0 && code < gr::RENDERER_COUNT ? RENDERER_NAMES[code].displayName : "?";
        failures += lang::Format("{0} renderer not supported! Reason:\n{1}\n\n", name, reason).toString();
    }
    throw lang::GraphicsException(lang::Format("{0}", failures));
}

} // namespace framework
