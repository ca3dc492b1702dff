// Pointer positions of a rotated logical screen.
#pragma once

#include "gr/RenderTypes.h"

namespace framework {

// Maps a window position into the logical screen of a context with the given
// orientation (quarter turns) and logical width and height.
inline void mapPointerToOrientation(float& x, float& y, int orientation, int width, int height) {
    float px = x, py = y;
    switch (orientation) {
    case 1:
        x = py;
        y = height - px;
        break;
    case 2:
        x = width - px;
        y = height - py;
        break;
    case 3:
        x = width - py;
        y = px;
        break;
    default:
        break;
    }
}

// Renderers of the OpenGL family draw through the orientation, so pointer
// positions must follow it.
inline bool rendererUsesOrientation(int type) {
    return type == gr::RENDERER_EGL || type == gr::RENDERER_GLES2 || type == gr::RENDERER_GL1 ||
           type == gr::RENDERER_GL2;
}

} // namespace framework
