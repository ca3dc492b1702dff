/*
 * Holds the name tables for renderer kinds and shader parameters, plus the small methods of the
 * render statistics and the 2D draw state. Both tables are indexed by enum value and checked at
 * compile time against the enum counts, so an enum value added without a name fails to build.
 * Lookups outside the tables give null for renderers and "NONE" for parameters.
 */
#include "gr/RenderTypes.h"

#include <cmath>
#include <cstring>

namespace gr {

namespace {

struct RendererNames {
    const char* shortName;
    const char* longName;
};

// Order must follow RendererType: RENDERER_GLES2 = 5 reads entry 5, {"gles2", "OpenGL ES 2.0"}.
const RendererNames RENDERERS[] = {
    {"dx", "DirectX"},    {"egl", "OpenGL ES 1.1"},   {"psp", "Playstation Portable"}, {"sw", "Software Renderer"},
    {"n3d", "Nokia N3D"}, {"gles2", "OpenGL ES 2.0"}, {"gl1", "OpenGL 1.4"},           {"gl2", "OpenGL 2.0"},
};
static_assert(sizeof(RENDERERS) / sizeof(RENDERERS[0]) == RENDERER_COUNT);

// Order follows ShaderParam; each LIGHTP and LIGHTC run has eight names to match the PARAM_LIGHTP0
// + 8 and PARAM_LIGHTC0 + 8 steps.
const char* const PARAM_NAMES[] = {
    "NONE",    "CAMERAP", "WORLDTM", "VIEWTM",  "VIEWTMINV", "VIEWPROJTM", "PROJTM",  "TOTALTM", "BONEWORLDTM",
    "TIME",    "LIGHTP0", "LIGHTP1", "LIGHTP2", "LIGHTP3",   "LIGHTP4",    "LIGHTP5", "LIGHTP6", "LIGHTP7",
    "LIGHTC0", "LIGHTC1", "LIGHTC2", "LIGHTC3", "LIGHTC4",   "LIGHTC5",    "LIGHTC6", "LIGHTC7",
};
static_assert(sizeof(PARAM_NAMES) / sizeof(PARAM_NAMES[0]) == PARAM_COUNT);

} // namespace

const char* rendererShortName(int type) {
    return type >= 0 && type < RENDERER_COUNT ? RENDERERS[type].shortName : nullptr;
}

const char* rendererLongName(int type) {
    return type >= 0 && type < RENDERER_COUNT ? RENDERERS[type].longName : nullptr;
}

// Linear, case-sensitive search, so "GL2" gives -1.
int rendererForShortName(const char* shortName) {
    for (int type = 0; type < RENDERER_COUNT; ++type) {
        if (std::strcmp(RENDERERS[type].shortName, shortName) == 0)
            return type;
    }
    return -1;
}

const char* toString(ShaderParam param) {
    return param >= 0 && param < PARAM_COUNT ? PARAM_NAMES[param] : PARAM_NAMES[0];
}

void RenderStats::add(const RenderStats& o) {
    vertices += o.vertices;
    primitives += o.primitives;
    drawCalls += o.drawCalls;
    imageBatches += o.imageBatches;
    textureMemory += o.textureMemory;
    textureCount += o.textureCount;
    imageMemory += o.imageMemory;
    imageCount += o.imageCount;
}

void DrawState2D::setRotation(float radians) {
    angle = radians;
    // For radians = pi / 2 the four values become about (0, 1, -1, 0).
    float c = std::cos(radians);
    float s = std::sin(radians);
    rotation[0] = c;
    rotation[1] = s;
    rotation[2] = -s;
    rotation[3] = c;
}

bool DrawState2D::batchCompatible(const DrawState2D& o) const {
    // Translation, scale, pivot, rotation and angle are not compared, so draws that differ only in
    // those can share a batch.
    return std::memcmp(clip, o.clip, sizeof clip) == 0 && blendFlag == o.blendFlag && modeA == o.modeA &&
           modeB == o.modeB && flagC == o.flagC && valueD == o.valueD && valueE == o.valueE &&
           alphaFactor == o.alphaFactor;
}

} // namespace gr
