// The renderer table: short names used in config.lua and display names used in messages.
#pragma once

namespace framework {

struct RendererName {
    const char* shortName;
    const char* displayName;
};

// Indexed by renderer code (gr::RendererType).
extern const RendererName RENDERER_NAMES[8];

// The code of a short name, or -1 when no renderer has that name.
int rendererCodeForName(const char* shortName);

} // namespace framework
