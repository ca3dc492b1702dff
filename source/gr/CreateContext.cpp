#include "gr/CreateContext.h"

#include "lang/Throwable.h"

#include <exception>

namespace gr {

lang::Ptr<Context> createContext(const lang::Array<int>& renderers, const ContextCreator& create)
{
    lang::Array<int> kinds = renderers;
    if (kinds.empty()) {
        kinds.add(RENDERER_GL2);
        kinds.add(RENDERER_GL1);
    }
    lang::String failures;
    for (int kind : kinds) {
        lang::String reason;
        try {
            if (kind != RENDERER_GL2 && kind != RENDERER_GL1)
                throw lang::GraphicsException("Not supported");
            lang::Ptr<Context> context = create(static_cast<RendererType>(kind));
            if (context)
                return context;
            reason = "Not supported";
        } catch (const lang::Throwable& e) {
            reason = e.getMessage();
        } catch (const std::exception& e) {
            reason = e.what();
        }
        const char* name = rendererLongName(kind);
        failures += lang::Format("{0} renderer not supported! Reason:\n{1}\n\n", name ? name : "?", reason)
                        .toString();
    }
    throw lang::GraphicsException(lang::Format("{0}", failures));
}

} // namespace gr
