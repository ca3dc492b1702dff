// Creation of the rendering context from the configured renderer list. The
// renderer table behind it is the one place that knows which renderers exist.
#pragma once

#include "gr/Context.h"
#include "lang/Array.h"

#include <functional>

struct SDL_Window;

namespace gr {

// Builds the context of one renderer kind; throws (or returns null) when it cannot.
using ContextCreator = std::function<lang::Ptr<Context>(RendererType type)>;

// Tries the kinds in order and returns the first context made; an empty list
// means every renderer of the table in its order of preference (OpenGL 2.0,
// then the fixed-function renderer for OpenGL 1.3, whose failures are
// reported under its long name "OpenGL 1.4"). Kinds without a renderer fail
// with "Not supported" without asking the creator. When every kind fails, throws GraphicsException
// whose message is one paragraph
// "<long name> renderer not supported! Reason:\n<message>\n\n" per kind.
lang::Ptr<Context> createContext(const lang::Array<int>& renderers, const ContextCreator& create);

// createContext with the renderers of the table, on the window. orientation
// (quarter turns) is the configured one; renderers that rotate the screen
// themselves start from it. With vsync, presenting waits for the display's
// refresh (swap interval 1), else it shows each frame at once (0); this is the
// one place that decides it.
lang::Ptr<Context> createContext(const lang::Array<int>& renderers, SDL_Window* window, int orientation,
                                 bool vsync = true);

// What every renderer of the table needs of the window (its visual); set
// before the window is created.
void setWindowAttributes();

} // namespace gr
