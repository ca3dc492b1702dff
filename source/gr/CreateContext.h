// Creation of the rendering context from the configured renderer list.
#pragma once

#include "gr/Context.h"
#include "lang/Array.h"

#include <functional>

namespace gr {

// Builds the context of one renderer kind; throws (or returns null) when it cannot.
using ContextCreator = std::function<lang::Ptr<Context>(RendererType type)>;

// Tries the kinds in order (OpenGL 2.0 then OpenGL 1.4 when the list is
// empty) and returns the first context made. Kinds other than RENDERER_GL2
// and RENDERER_GL1 fail with "Not supported" without asking the creator. When
// every kind fails, throws GraphicsException whose message is one paragraph
// "<long name> renderer not supported! Reason:\n<message>\n\n" per kind.
lang::Ptr<Context> createContext(const lang::Array<int>& renderers, const ContextCreator& create);

} // namespace gr
