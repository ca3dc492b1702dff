/*
 * The table order must follow the gr::RendererType codes; the static_assert checks only the count.
 */
#include "framework/Renderers.h"

#include "gr/Context.h"

#include <cstring>

namespace framework {

const RendererName RENDERER_NAMES[8] = {
    {"dx", "DirectX"},
    {"egl", "OpenGL ES 1.1"},
    {"psp", "Playstation Portable"},
    {"sw", "Software Renderer"},
    {"n3d", "Nokia N3D"},
    {"gles2", "OpenGL ES 2.0"},
    {"gl1", "OpenGL 1.4"},
    {"gl2", "OpenGL 2.0"},
};
static_assert(sizeof(RENDERER_NAMES) / sizeof(RENDERER_NAMES[0]) == gr::RENDERER_COUNT);

// The search is linear and case-sensitive: "gl2" gives 7 and "GL2" gives -1.
int rendererCodeForName(const char* shortName)
{
    for (int i = 0; i < gr::RENDERER_COUNT; ++i) {
        if (std::strcmp(RENDERER_NAMES[i].shortName, shortName) == 0)
            return i;
    }
    return -1;
}

} // namespace framework
