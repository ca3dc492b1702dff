/*
 * Walks a list of renderer kinds, asks a creator for each and returns the first context made. Each
 * failure, thrown or null, becomes one reason paragraph in the final GraphicsException.
 */
#include "gr/CreateContext.h"

#include "gr/gl/GL_Context.h"
#include "gr/gl/GL_Device.h"
#include "gr/gl1/GL1_Context.h"
#include "lang/Throwable.h"

#include <exception>

namespace gr {

namespace {

struct Renderer {
    RendererType type;
    lang::Ptr<Context> (*create)(SDL_Window* window, int orientation);
};

// Every renderer of the program, in order of preference.
const Renderer RENDERERS[] = {
    {RENDERER_GL2, [](SDL_Window* window, int) { return GL_createContext(window); }},
    {RENDERER_GL1, GL1_createContext},
};

const Renderer* findRenderer(int kind) {
    for (const Renderer& r : RENDERERS) {
        if (r.type == kind)
            return &r;
    }
    return nullptr;
}

// Failures are turned into a message instead of escaping, so the next kind is still tried; an
// empty string marks success.
lang::String tryRenderer(int kind, const ContextCreator& create, lang::Ptr<Context>* made) {
    try {
        if (!findRenderer(kind))
            return "Not supported";
        *made = create(static_cast<RendererType>(kind));
        // A creator that returns null without throwing counts as not supported.
        return *made ? lang::String() : lang::String("Not supported");
    } catch (const lang::Throwable& e) {
        return e.getMessage();
    } catch (const std::exception& e) {
        return e.what();
    }
}

} // namespace

lang::Ptr<Context> createContext(const lang::Array<int>& renderers, const ContextCreator& create) {
    lang::Array<int> kinds = renderers;
    if (kinds.empty()) {
        for (const Renderer& r : RENDERERS)
            kinds.add(r.type);
    }
    lang::String failures;
    for (int kind : kinds) {
        lang::Ptr<Context> context;
        lang::String reason = tryRenderer(kind, create, &context);
        if (context)
            return context;
        const char* name = rendererLongName(kind);
        failures += lang::Format("{0} renderer not supported! Reason:\n{1}\n\n", name ? name : "?", reason).toString();
    }
    throw lang::GraphicsException(lang::Format("{0}", failures));
}

lang::Ptr<Context> createContext(const lang::Array<int>& renderers, SDL_Window* window, int orientation, bool vsync) {
    lang::Ptr<Context> context = createContext(renderers, [window, orientation](RendererType type) {
        // findRenderer cannot return null here, because tryRenderer checks the kind before calling
        // the creator. Only the fixed-function entry uses the orientation.
        return findRenderer(type)->create(window, orientation);
    });
    // Every renderer of the table presents through the OpenGL context it
    // has just made current.
    GL_setSwapInterval(vsync ? 1 : 0);
    return context;
}

void setWindowAttributes() { GL_setWindowAttributes(); }

} // namespace gr
