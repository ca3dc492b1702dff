// Shared vocabulary of the rendering context: renderer kinds, primitive types,
// shader parameters, statistics and the 2D drawing state.
#pragma once

#include <cstdint>

namespace gr {

// Renderer kinds; the value is the code used in configuration lists.
enum RendererType {
    RENDERER_DX = 0,
    RENDERER_EGL = 1,
    RENDERER_PSP = 2,
    RENDERER_SW = 3,
    RENDERER_N3D = 4,
    RENDERER_GLES2 = 5,
    RENDERER_GL1 = 6,
    RENDERER_GL2 = 7,
    RENDERER_COUNT = 8
};

// "gl2", ... as written in config.lua; null outside the table.
const char* rendererShortName(int type);
// "OpenGL 2.0", ... as shown in messages; null outside the table.
const char* rendererLongName(int type);
// The kind whose short name is shortName; -1 when no kind has that name.
int rendererForShortName(const char* shortName);

enum PrimitiveType {
    PRIM_POINT = 0,
    PRIM_LINE, // independent segments
    PRIM_LINESTRIP,
    PRIM_TRI, // independent triangles
    PRIM_TRISTRIP,
    PRIM_TRIFAN
};

// Shader parameters with a fixed name; the value indexes the name table.
enum ShaderParam {
    PARAM_NONE = 0,
    PARAM_CAMERAP,
    PARAM_WORLDTM,
    PARAM_VIEWTM,
    PARAM_VIEWTMINV,
    PARAM_VIEWPROJTM,
    PARAM_PROJTM,
    PARAM_TOTALTM,
    PARAM_BONEWORLDTM,
    PARAM_TIME,
    PARAM_LIGHTP0,
    PARAM_LIGHTC0 = PARAM_LIGHTP0 + 8,
    PARAM_COUNT = PARAM_LIGHTC0 + 8
};

// "NONE", "CAMERAP", ..., "LIGHTC7"; "NONE" for values outside the table.
const char* toString(ShaderParam param);

// Drawing and creation counts (see Context::stats). 64-bit, so that sums over
// a whole run cannot overflow.
struct RenderStats {
    int64_t vertices = 0;
    // Index count / 3 for indexed draws, vertex count - 2 otherwise.
    int64_t primitives = 0;
    int64_t drawCalls = 0;
    int64_t imageBatches = 0;
    int64_t textureMemory = 0; // bytes
    int64_t textureCount = 0;
    int64_t imageMemory = 0; // bytes
    int64_t imageCount = 0;

    void reset() { *this = RenderStats(); }
    void add(const RenderStats& other);
};

// The state every 2D operation reads. Positions are logical pixels.
struct DrawState2D {
    // Scissor applied when a 2D batch is drawn and when clearing (x0, y0, x1, y1).
    int32_t clip[4] = {-32000, -32000, 32000, 32000};
    // Storage order cos a, sin a, -sin a, cos a.
    float rotation[4] = {1, 0, 0, 1};
    // Added to every 2D position before scaling.
    float translation[2] = {0, 0};
    float scale[2] = {1, 1};
    // Centre of rotation relative to the drawn item.
    float pivot[2] = {0, 0};
    // The five batching keys: two draws share a batch only when they agree.
    uint8_t blendFlag = 1;
    int32_t modeA = 1;
    int32_t modeB = 5;
    uint8_t flagC = 0;
    int32_t valueD = 0;
    float valueE = 0;
    // Multiplies every 2D colour.
    float alphaFactor = 1.0f;
    // Radians; 0 selects the axis-aligned path.
    float angle = 0;

    // Sets the angle and the four rotation values from it.
    void setRotation(float radians);
    // Clip rectangle, batching keys and alpha factor equal.
    bool batchCompatible(const DrawState2D& other) const;
};

} // namespace gr
