/*
 * Picks the alpha sprite shader for the listed DXT and PVRTC compressed formats regardless of
 * their flags; any other format needs it only when it has alpha.
 */
#include "gr/Image.h"

namespace gr {

bool Image::needsAlpha(SurfaceFormat format) {
    switch (format.type()) {
    case SurfaceFormat::SURFACE_DXT1:
    case SurfaceFormat::SURFACE_DXT3:
    case SurfaceFormat::SURFACE_DXT5:
    case SurfaceFormat::SURFACE_RGBA_PVRTC_GL_2BPP:
    case SurfaceFormat::SURFACE_RGBA_PVRTC_GL_4BPP:
        return true;
    default:
        return format.hasAlpha();
    }
}

} // namespace gr
