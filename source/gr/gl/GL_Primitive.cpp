/*
 * Draws DIPrimitive data with OpenGL straight from system memory. render may first depth-sort
 * triangle lists. It then enables each vertex array for which the current pass's program has an
 * attribute, draws through GL_drawRanges and disables those arrays again. The program comes from
 * the state cache's current pass, so render draws only between a shader's beginPass and endPass.
 */
#include "gr/gl/GL_Primitive.h"

#include "gr/Context.h"
#include "gr/Shader.h"
#include "gr/gl/GL_Shader_Platform.h"
#include "gr/gl/GL_StateCache.h"

#include <GL/glew.h>

#include <algorithm>

namespace gr {

namespace {

// Any type not listed falls through to GL_TRIANGLE_FAN.
GLenum deviceMode(PrimitiveType type) {
    switch (type) {
    case PRIM_POINT:
        return GL_POINTS;
    case PRIM_LINE:
        return GL_LINES;
    case PRIM_LINESTRIP:
        return GL_LINE_STRIP;
    case PRIM_TRI:
        return GL_TRIANGLES;
    case PRIM_TRISTRIP:
        return GL_TRIANGLE_STRIP;
    default:
        return GL_TRIANGLE_FAN;
    }
}

// 8-bit formats become unsigned bytes scaled to 0..1, while float, short and half formats keep raw
// values. Unlisted formats return false so the caller skips them.
bool deviceType(VertexDataFormat f, GLenum* type, bool* normalised) {
    switch (f) {
    case DF_S_32:
    case DF_V2_32:
    case DF_V3_32:
    case DF_V4_32:
        *type = GL_FLOAT;
        *normalised = false;
        return true;
    case DF_S_16:
    case DF_V2_16:
    case DF_V3_16:
    case DF_V4_16:
        *type = GL_SHORT;
        *normalised = false;
        return true;
    case DF_S_8:
    case DF_V2_8:
    case DF_V3_8:
    case DF_V4_8:
        *type = GL_UNSIGNED_BYTE;
        *normalised = true;
        return true;
    case DF_V2_16F:
    case DF_V3_16F:
    case DF_V4_16F:
        *type = GL_HALF_FLOAT;
        *normalised = false;
        return true;
    default:
        return false;
    }
}

} // namespace

void GL_drawRanges(DIPrimitive& p, RenderStats& stats) {
    const GLenum mode = deviceMode(p.type());
    // The end is clamped to the allocated vertices and the result floored at zero; e.g. range
    // 10..50 with 40 vertices allocated gives 30.
    const int vertices = std::max(0, std::min(p.vertexRangeEnd(), p.maxVertices()) - p.vertexRangeBegin());
    int stride = 0;
    uint16_t* indices = p.getIndexDataPointer(&stride);
    int drawn = 0;
    if (indices) {
        // The index count is clamped the same way, and the pointer is offset by the range start.
        int count = std::max(0, std::min(p.indexRangeEnd(), p.maxIndices()) - p.indexRangeBegin());
        if (count > 0)
            glDrawElements(mode, count, GL_UNSIGNED_SHORT, indices + p.indexRangeBegin());
        // Primitives are counted as triangles in both branches: 6 indices count 2, and 4 array
        // vertices count 2.
        drawn = count / 3;
    } else {
        if (vertices > 0)
            glDrawArrays(mode, p.vertexRangeBegin(), vertices);
        drawn = vertices - 2;
    }
    stats.vertices += vertices;
    stats.primitives += drawn;
    ++stats.drawCalls;
}

GL_Primitive::GL_Primitive(Context* context, PrimitiveType type) : DIPrimitive(type), m_context(context) {}

void GL_Primitive::render() {
    // Only triangle lists of a shader with a sort mode are sorted. The write lock covers
    // sortTriangles, which reorders the data.
    if (shader() && shader()->sortMode() != Shader::SORT_NONE && type() == PRIM_TRI) {
        lock(LOCK_WRITE);
        sortTriangles();
        unlock();
    }
    GL_Shader_Platform* program = GL_StateCache::instance().currentPass();
    // Without a current pass there is nothing to bind attributes to, so nothing is drawn.
    if (!program)
        return;
    // Records the enabled locations so that exactly these are disabled after the draw, and no
    // array stays enabled for later draws.
    int enabled[DT_SIZE];
    int enabledCount = 0;
    for (int t = 0; t < DT_SIZE; ++t) {
        VertexDataType dt = static_cast<VertexDataType>(t);
        int location = program->attributeLocation(dt);
        VertexDataFormat f = vertexFormat()->getDataFormat(dt);
        GLenum glType;
        bool normalised;
        // Skips a data type when the program lacks the attribute, or the format is absent or
        // unsupported.
        if (location < 0 || f == DF_NONE || !deviceType(f, &glType, &normalised))
            continue;
        int stride = 0;
        void* data = getVertexDataPointer(dt, &stride);
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, getDataDim(f), glType, normalised ? GL_TRUE : GL_FALSE, stride, data);
        enabled[enabledCount++] = location;
    }
    GL_drawRanges(*this, m_context->stats());
    for (int i = 0; i < enabledCount; ++i)
        glDisableVertexAttribArray(enabled[i]);
}

} // namespace gr
