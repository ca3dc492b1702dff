/*
 * Draws a primitive's system-memory arrays through the fixed-function client arrays. render first
 * sorts triangles if the shader asks for it. enableArrays then points the vertex, normal, colour
 * and texture coordinate arrays at the data and loads the shader's texture transform into each
 * used unit's matrix. draw issues the calls, and disableArrays turns the client state off.
 * enableArrays returns how many units disableArrays must reset, so the two go as a pair.
 */
#include "gr/gl1/GL1_Primitive.h"

#include "gr/Shader.h"
#include "gr/gl/GL_Primitive.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_Shader.h"

#include <GL/glew.h>

#include <algorithm>

namespace gr {

namespace {

// The fixed-function arrays take floats, shorts and bytes; colours in bytes
// are read as 0-1. Half floats need an extension and are not passed.
GLenum deviceType(VertexDataFormat f) {
    // A result of 0 marks a format the arrays cannot take, which makes enableArrays skip that
    // data.
    switch (f) {
    case DF_S_32:
    case DF_V2_32:
    case DF_V3_32:
    case DF_V4_32:
        return GL_FLOAT;
    case DF_S_16:
    case DF_V2_16:
    case DF_V3_16:
    case DF_V4_16:
        return GL_SHORT;
    case DF_S_8:
    case DF_V2_8:
    case DF_V3_8:
    case DF_V4_8:
        return GL_UNSIGNED_BYTE;
    default:
        return 0;
    }
}

} // namespace

GL1_Primitive::GL1_Primitive(GL1_Context* context, PrimitiveType type) : DIPrimitive(type), m_context(context) {}

void GL1_Primitive::render() {
    // Sorting rewrites the primitive's data, so it is locked for writing around it; only triangle
    // lists with a sorting shader are sorted.
    if (shader() && shader()->sortMode() != Shader::SORT_NONE && type() == PRIM_TRI) {
        lock(LOCK_WRITE);
        sortTriangles();
        unlock();
    }
    const int units = enableArrays();
    draw();
    disableArrays(units);
}

int GL1_Primitive::enableArrays() {
    const VertexFormat& format = *vertexFormat();
    // Returns the data pointer and sets type, component count and stride for one vertex data type.
    // It returns null when the format lacks that type or deviceType gives none; dim and stride
    // then keep their earlier values.
    auto pointer = [&](VertexDataType dt, GLenum* type, int* dim, int* stride) -> void* {
        VertexDataFormat f = format.getDataFormat(dt);
        *type = f == DF_NONE ? 0 : deviceType(f);
        if (!*type)
            return nullptr;
        *dim = getDataDim(f);
        return getVertexDataPointer(dt, stride);
    };
    GLenum type;
    int dim = 0, stride = 0;
    // glVertexPointer takes no unsigned bytes, so byte positions leave the vertex array off.
    if (void* data = pointer(DT_POSITION, &type, &dim, &stride); data && type != GL_UNSIGNED_BYTE) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(dim, type, stride, data);
    }
    // Normals need three components; byte normals are passed as signed GL_BYTE, because
    // glNormalPointer takes no unsigned type.
    if (void* data = pointer(DT_NORMAL, &type, &dim, &stride); data && dim == 3) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(type == GL_UNSIGNED_BYTE ? GL_BYTE : type, stride, data);
    }
    // Colours need three or four components; byte colours are read as 0-1.
    if (void* data = pointer(DT_DIFFUSE, &type, &dim, &stride); data && dim >= 3) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(dim, type, stride, data);
    }
    GL1_StateCache& fixed = m_context->fixedState();
    const GL1_Shader* sh = dynamic_cast<const GL1_Shader*>(shader());
    // Without a GL1_Shader, or when textureTransform returns false and leaves it alone, every unit
    // gets the identity.
    math::float4x4 transform = math::float4x4::identity();
    if (sh)
        sh->textureTransform(&transform);
    int units = 0;
    // Units with no coordinates or byte coordinates are skipped. units ends one past the last unit
    // enabled, so disableArrays also resets skipped units below it.
    for (int unit = 0; unit < fixed.textureUnits(); ++unit) {
        void* data = pointer(static_cast<VertexDataType>(DT_TEX0 + unit), &type, &dim, &stride);
        if (!data || type == GL_UNSIGNED_BYTE)
            continue;
        glClientActiveTexture(GL_TEXTURE0 + unit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(dim, type, stride, data);
        fixed.loadMatrix(GL1_StateCache::MATRIX_TEXTURE0 + unit, transform);
        units = unit + 1;
    }
    return units;
}

void GL1_Primitive::disableArrays(int textureUnits) {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    for (int unit = 0; unit < textureUnits; ++unit) {
        glClientActiveTexture(GL_TEXTURE0 + unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    // Client unit 0 is selected again so later array calls address the first unit.
    glClientActiveTexture(GL_TEXTURE0);
}

// Draws the ranges set on the primitive and counts them into the context's stats.
void GL1_Primitive::draw() { GL_drawRanges(*this, m_context->stats()); }

} // namespace gr
