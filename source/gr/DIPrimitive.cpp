/*
 * Keeps a primitive's vertices and indices in one zero-filled heap block. The block holds a
 * header, then one array per vertex data type in the format, each element padded to 4 bytes, then
 * 16-bit indices. The typed setters and getters copy through this block, converting between the
 * caller's format and the stored one and clamping ranges to the capacity. sortTriangles reorders
 * the active triangle range by distance for the attached shader's sort mode. updateUsedBones
 * compacts the bone indices to the bones that carry positive weight.
 */
#include "gr/DIPrimitive.h"

#include "gr/Shader.h"
#include "lang/Throwable.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace gr {

namespace {

// Pads an element to the alignment: a 6-byte element at alignment 4 takes 8 bytes, and a 12-byte
// one stays 12.
int elementStride(VertexDataFormat format, int align) {
    int size = getDataSize(format);
    return (size + align - 1) / align * align;
}

// Applies the upper three rows of m to p, taking w as 1.
void transformPoint(const math::float4x4& m, const float p[3], float out[3]) {
    for (int r = 0; r < 3; ++r)
        out[r] = m.m[r][0] * p[0] + m.m[r][1] * p[1] + m.m[r][2] * p[2] + m.m[r][3];
}

// Squared distance orders the same as distance, so no square root is taken.
float distanceSquared(const float a[3], const float b[3]) {
    float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

// Element alignment 4 matches the padding blockSize uses, so stride agrees with the block layout.
DIPrimitive::DIPrimitive(PrimitiveType type) : m_type(type) {
    m_format.setVertexAlignment(1);
    m_format.setElementAlignment(4);
}

DIPrimitive::~DIPrimitive() {}

void DIPrimitive::setShader(Shader* shader) { m_shader = shader; }

// Sums in 64 bits so large capacities cannot overflow int. For example, two 16-byte arrays over
// 100 vertices with 300 indices take HEADER_BYTES + 3200 + 600 bytes.
int64_t DIPrimitive::blockSize(const VertexFormat& format, int vertices, int indices) {
    int64_t bytes = HEADER_BYTES;
    for (int t = 0; t < DT_SIZE; ++t) {
        VertexDataFormat f = format.getDataFormat(static_cast<VertexDataType>(t));
        if (f != DF_NONE)
            bytes += int64_t(elementStride(f, 4)) * vertices;
    }
    if (indices > 0)
        bytes += int64_t(indices) * 2;
    return bytes;
}

void DIPrimitive::allocate(const VertexFormat& format, int vertices, int indices) {
    // Out-of-range capacities throw before free(), so the primitive keeps its old block and
    // contents.
    if (vertices < 0 || indices < 0 || vertices > (1 << 24) || indices > 0x10000)
        throw lang::GraphicsException(
            lang::Format("Invalid primitive capacity: {0} vertices, {1} indices", vertices, indices));
    free();
    m_format = format;
    m_format.setVertexAlignment(1);
    m_format.setElementAlignment(4);
    // The trailing () zero-fills the block, so arrays never written read back as zeros.
    m_block.reset(new uint8_t[blockSize(format, vertices, indices)]());
    uint8_t* p = m_block.get() + HEADER_BYTES;
    // Arrays follow in vertex data type order; types absent from the format stay null after
    // free().
    for (int t = 0; t < DT_SIZE; ++t) {
        VertexDataFormat f = format.getDataFormat(static_cast<VertexDataType>(t));
        if (f != DF_NONE) {
            m_arrays[t] = p;
            p += elementStride(f, 4) * vertices;
        }
    }
    m_indices = indices > 0 ? reinterpret_cast<uint16_t*>(p) : nullptr;
    m_maxVertices = vertices;
    m_maxIndices = indices;
    m_vertexBegin = 0;
    m_vertexEnd = vertices;
    m_indexBegin = 0;
    // The end index is held in 16 bits, so a capacity of 0x10000 gives an end of 0xFFFF.
    m_indexEnd = static_cast<uint16_t>(std::min(indices, 0xFFFF));
}

void DIPrimitive::free() {
    m_block.reset();
    std::fill(std::begin(m_arrays), std::end(m_arrays), nullptr);
    m_indices = nullptr;
    m_maxVertices = 0;
    m_maxIndices = 0;
    m_vertexBegin = m_vertexEnd = 0;
    m_indexBegin = m_indexEnd = 0;
}

int DIPrimitive::stride(VertexDataType type) const {
    return elementStride(m_format.getDataFormat(type), m_format.elementAlignment());
}

// Cuts a vertex range to the capacity: first -2 with count 5 becomes first 0, count 3. Returns
// false when nothing remains.
bool DIPrimitive::clampRange(int& first, int& count) const {
    if (first < 0) {
        count += first;
        first = 0;
    }
    if (first + count > m_maxVertices)
        count = m_maxVertices - first;
    return count > 0;
}

void DIPrimitive::setVertexData(VertexDataType type, int first, const void* data, VertexDataFormat format, int count) {
    if (type < 0 || type >= DT_SIZE || !m_arrays[type] || !data)
        return;
    const uint8_t* src = static_cast<const uint8_t*>(data);
    int srcSize = getDataSize(format);
    // A negative first skips the same number of source elements, so each remaining source element
    // still lands on its own vertex.
    if (first < 0) {
        src -= int64_t(first) * srcSize;
        count += first;
        first = 0;
    }
    if (!clampRange(first, count))
        return;
    VertexDataFormat stored = m_format.getDataFormat(type);
    int step = stride(type);
    uint8_t* dst = m_arrays[type] + int64_t(first) * step;
    // The same format with tight packing copies the whole range in one memcpy. Otherwise elements
    // go one at a time, converted through four floats when the formats differ.
    if (stored == format && step == srcSize) {
        std::memcpy(dst, src, size_t(count) * step);
        return;
    }
    float v[4];
    for (int i = 0; i < count; ++i, src += srcSize, dst += step) {
        if (stored == format) {
            std::memcpy(dst, src, srcSize);
        } else {
            gr::getVertexData(format, src, v);
            gr::setVertexData(stored, dst, v);
        }
    }
}

void DIPrimitive::getVertexData(VertexDataType type, int first, float* out, int count) const {
    // out always receives four floats per vertex, whatever the stored format.
    if (type < 0 || type >= DT_SIZE || !m_arrays[type] || first < 0 || !out)
        return;
    if (first + count > m_maxVertices)
        count = m_maxVertices - first;
    if (count <= 0)
        return;
    VertexDataFormat stored = m_format.getDataFormat(type);
    int step = stride(type);
    const uint8_t* src = m_arrays[type] + int64_t(first) * step;
    if (stored == DF_V4_32 && step == 16) {
        std::memcpy(out, src, size_t(count) * 16);
        return;
    }
    for (int i = 0; i < count; ++i, src += step, out += 4)
        gr::getVertexData(stored, src, out);
}

void DIPrimitive::setVertexPositions(int first, const float* data, int count) {
    setVertexData(DT_POSITION, first, data, DF_V4_32, count);
}

void DIPrimitive::setVertexTransformedPositions(int first, const float* data, int count) {
    setVertexData(DT_POSITIONT, first, data, DF_V4_32, count);
}

void DIPrimitive::setVertexNormals(int first, const float* data, int count) {
    setVertexData(DT_NORMAL, first, data, DF_V4_32, count);
}

void DIPrimitive::setVertexDiffuse(int first, const float* data, int count) {
    setVertexData(DT_DIFFUSE, first, data, DF_V4_32, count);
}

void DIPrimitive::setVertexSpecular(int first, const float* data, int count) {
    setVertexData(DT_SPECULAR, first, data, DF_V4_32, count);
}

void DIPrimitive::setVertexTangents(int first, const float* data, int count) {
    setVertexData(DT_TANGENT, first, data, DF_V4_32, count);
}

void DIPrimitive::setVertexWeights(int first, const float* data, int count) {
    setVertexData(DT_BONEWEIGHTS, first, data, DF_V4_32, count);
}

void DIPrimitive::setVertexBoneIndices(int first, const float* data, int count) {
    setVertexData(DT_BONEINDICES, first, data, DF_V4_32, count);
}

void DIPrimitive::setVertexTextureCoordinates(int first, int set, const float* data, int count) {
    if (set >= 0 && set < 4)
        setVertexData(static_cast<VertexDataType>(DT_TEX0 + set), first, data, DF_V4_32, count);
}

void DIPrimitive::getVertexPositions(int first, float* out, int count) const {
    getVertexData(DT_POSITION, first, out, count);
}

void DIPrimitive::getVertexNormals(int first, float* out, int count) const {
    getVertexData(DT_NORMAL, first, out, count);
}

void DIPrimitive::getVertexDiffuse(int first, float* out, int count) const {
    getVertexData(DT_DIFFUSE, first, out, count);
}

void DIPrimitive::getVertexSpecular(int first, float* out, int count) const {
    getVertexData(DT_SPECULAR, first, out, count);
}

void DIPrimitive::getVertexTangents(int first, float* out, int count) const {
    getVertexData(DT_TANGENT, first, out, count);
}

void DIPrimitive::getVertexWeights(int first, float* out, int count) const {
    getVertexData(DT_BONEWEIGHTS, first, out, count);
}

void DIPrimitive::getVertexBoneIndices(int first, float* out, int count) const {
    getVertexData(DT_BONEINDICES, first, out, count);
}

void DIPrimitive::getVertexTextureCoordinates(int first, int set, float* out, int count) const {
    if (set >= 0 && set < 4)
        getVertexData(static_cast<VertexDataType>(DT_TEX0 + set), first, out, count);
}

void DIPrimitive::setParamA(const float value[4]) { std::memcpy(m_paramA, value, sizeof m_paramA); }

void DIPrimitive::setParamB(const float value[4]) {
    std::memcpy(m_paramB, value, sizeof m_paramB);
    // The comparison is exact, so any other value, however close, counts as non-default.
    m_paramBDefault = value[0] == 1 && value[1] == 0 && value[2] == 0 && value[3] == 0;
}

void DIPrimitive::setBounds(const float boxMin[3], const float boxMax[3], float radius) {
    std::memcpy(m_boundsMin, boxMin, sizeof m_boundsMin);
    std::memcpy(m_boundsMax, boxMax, sizeof m_boundsMax);
    m_boundsRadius = radius;
}

void DIPrimitive::setIndices(int first, const void* src, int elementSize, int count) {
    // Without an index array, a source or a valid start, the call does nothing.
    if (!m_indices || !src || first < 0)
        return;
    if (elementSize != 1 && elementSize != 2 && elementSize != 4)
        throw lang::GraphicsException(lang::Format("Invalid index size {0}", elementSize));
    // The count is cut to the capacity; a start past the end makes it negative, and the loop then
    // copies nothing.
    if (first + count > m_maxIndices)
        count = m_maxIndices - first;
    uint16_t* dst = m_indices + first;
    for (int i = 0; i < count; ++i) {
        switch (elementSize) {
        case 1:
            dst[i] = static_cast<const uint8_t*>(src)[i];
            break;
        case 2:
            dst[i] = static_cast<const uint16_t*>(src)[i];
            break;
        default:
            // 32-bit indices keep only their low 16 bits, so 70000 is stored as 4464.
            dst[i] = static_cast<uint16_t>(static_cast<const uint32_t*>(src)[i]);
            break;
        }
    }
}

void DIPrimitive::setIndices(int first, const int32_t* src, int count) { setIndices(first, src, 4, count); }

void DIPrimitive::getIndices(int first, int32_t* out, int count) const {
    if (!m_indices || !out || first < 0)
        return;
    if (first + count > m_maxIndices)
        count = m_maxIndices - first;
    for (int i = 0; i < count; ++i)
        out[i] = m_indices[first + i];
}

void* DIPrimitive::getVertexDataPointer(VertexDataType type, int* strideOut) {
    // Types absent from the format give null and a stride of 0.
    if (type < 0 || type >= DT_SIZE || !m_arrays[type]) {
        if (strideOut)
            *strideOut = 0;
        return nullptr;
    }
    if (strideOut)
        *strideOut = stride(type);
    return m_arrays[type];
}

uint16_t* DIPrimitive::getIndexDataPointer(int* strideOut) {
    if (strideOut)
        *strideOut = 2;
    return m_indices;
}

void DIPrimitive::setUsedBones(const uint8_t* bones, int count) {
    // Null or empty input clears the list.
    if (count <= 0 || !bones) {
        m_usedBones.reset();
        m_usedBoneCount = 0;
        return;
    }
    m_usedBones.reset(new uint8_t[count]);
    std::memcpy(m_usedBones.get(), bones, count);
    m_usedBoneCount = count;
}

// Lists, in ascending order, the bones that some vertex uses with positive weight, then rewrites
// each listed bone index to its position in that list. Without a weight array every weight counts
// as 1. If only bones 3 and 7 are used, the list is [3, 7] and index 7 becomes 1. All capacity
// vertices are read, not only the active range.
void DIPrimitive::updateUsedBones() {
    if (!m_arrays[DT_BONEINDICES])
        return;
    bool used[256] = {};
    std::vector<float> bones(size_t(m_maxVertices) * 4), weights(size_t(m_maxVertices) * 4, 1.0f);
    getVertexData(DT_BONEINDICES, 0, bones.data(), m_maxVertices);
    if (m_arrays[DT_BONEWEIGHTS])
        getVertexData(DT_BONEWEIGHTS, 0, weights.data(), m_maxVertices);
    for (size_t i = 0; i < bones.size(); ++i) {
        int b = static_cast<int>(bones[i]);
        if (weights[i] > 0 && b >= 0 && b < 256)
            used[b] = true;
    }
    uint8_t list[256];
    uint8_t position[256] = {};
    int n = 0;
    for (int b = 0; b < 256; ++b) {
        if (used[b]) {
            position[b] = static_cast<uint8_t>(n);
            list[n++] = static_cast<uint8_t>(b);
        }
    }
    setUsedBones(list, n);
    for (float& b : bones) {
        int i = static_cast<int>(b);
        if (i >= 0 && i < 256 && used[i])
            b = position[i];
    }
    setVertexData(DT_BONEINDICES, 0, bones.data(), DF_V4_32, m_maxVertices);
}

void DIPrimitive::vertexPosition(int vertex, float out[3]) const {
    float v[4];
    getVertexData(DT_POSITION, vertex, v, 1);
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
}

// Takes the midpoint of the box around every capacity vertex; with no vertices the opposite
// sentinels average to 0.
void DIPrimitive::boundsCentre(float out[3]) const {
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f}, p[3];
    for (int v = 0; v < m_maxVertices; ++v) {
        vertexPosition(v, p);
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    for (int k = 0; k < 3; ++k)
        out[k] = (lo[k] + hi[k]) / 2;
}

// Sums each bone's transform of the point, scaled by its weight. Entries with non-positive weight,
// or a bone outside the shader's transforms, add nothing, and the weights are not normalised.
void DIPrimitive::skinnedPosition(int vertex, float inOut[3]) const {
    float bones[4], weights[4], placed[3] = {0, 0, 0};
    getVertexData(DT_BONEINDICES, vertex, bones, 1);
    getVertexData(DT_BONEWEIGHTS, vertex, weights, 1);
    for (int b = 0; b < 4; ++b) {
        int bone = static_cast<int>(bones[b]);
        if (weights[b] <= 0 || bone < 0 || bone >= m_shader->boneTransformCount())
            continue;
        float q[3];
        transformPoint(m_shader->boneTransform(bone), inOut, q);
        for (int k = 0; k < 3; ++k)
            placed[k] += weights[b] * q[k];
    }
    std::memcpy(inOut, placed, sizeof placed);
}

std::vector<float> DIPrimitive::triangleKeys(int begin, int triangles, const float ref[3], bool camera,
                                             bool skinned) const {
    const bool indexed = m_indices != nullptr;
    std::vector<float> keys(triangles);
    for (int t = 0; t < triangles; ++t) {
        float centre[3] = {0, 0, 0};
        for (int c = 0; c < 3; ++c) {
            int corner = begin + t * 3 + c;
            int v = indexed ? int(m_indices[corner]) : corner;
            // Corners that index past the vertex capacity add nothing to the centre.
            if (v < 0 || v >= m_maxVertices)
                continue;
            float p[3];
            vertexPosition(v, p);
            if (skinned)
                skinnedPosition(v, p);
            for (int k = 0; k < 3; ++k)
                centre[k] += p[k] / 3;
        }
        // Skinned positions are already placed by the bone transforms. Other centres are moved by
        // the shader's last world transform before they are measured from the camera.
        if (camera && !skinned) {
            float placed[3];
            transformPoint(m_shader->lastWorldTransform(), centre, placed);
            std::memcpy(centre, placed, sizeof centre);
        }
        keys[t] = distanceSquared(ref, centre);
    }
    return keys;
}

void DIPrimitive::reorderTriangles(const std::vector<int>& order, int begin) {
    const int triangles = static_cast<int>(order.size());
    if (m_indices) {
        // The old triples are copied first because any slot may read from a triangle that is
        // already overwritten.
        std::vector<uint16_t> old(m_indices + begin, m_indices + begin + triangles * 3);
        for (int t = 0; t < triangles; ++t)
            for (int c = 0; c < 3; ++c)
                m_indices[begin + t * 3 + c] = old[order[t] * 3 + c];
        return;
    }
    // Without an index array the vertices themselves move, triangle by triangle.
    for (int type = 0; type < DT_SIZE; ++type) {
        if (!m_arrays[type])
            continue;
        int step = stride(static_cast<VertexDataType>(type));
        uint8_t* base = m_arrays[type] + int64_t(begin) * step;
        std::vector<uint8_t> old(base, base + size_t(triangles) * 3 * step);
        for (int t = 0; t < triangles; ++t)
            std::memcpy(base + size_t(t) * 3 * step, old.data() + size_t(order[t]) * 3 * step, 3 * step);
    }
}

void DIPrimitive::sortTriangles() {
    if (m_type != PRIM_TRI || !m_shader || !m_arrays[DT_POSITION])
        return;
    Shader::SortMode mode = m_shader->sortMode();
    if (mode == Shader::SORT_NONE)
        return;
    const bool indexed = m_indices != nullptr;
    // Uses the active index range when indexed, else the vertex range, cut to the capacity; a
    // trailing partial triangle stays in place.
    const int begin = indexed ? m_indexBegin : m_vertexBegin;
    const int end = indexed ? std::min<int>(m_indexEnd, m_maxIndices) : std::min(m_vertexEnd, m_maxVertices);
    const int triangles = (end - begin) / 3;
    if (triangles < 1)
        return;

    // Camera modes measure from the camera, the others from the middle of the
    // bounds.
    float ref[3] = {0, 0, 0};
    const bool camera = mode == Shader::SORT_BACKTOFRONT || mode == Shader::SORT_FRONTTOBACK;
    // Skinning applies only when the shader has bone transforms and the vertices carry both bone
    // indices and weights.
    const bool skinned =
        camera && m_arrays[DT_BONEINDICES] && m_arrays[DT_BONEWEIGHTS] && m_shader->boneTransformCount() > 0;
    if (camera)
        std::memcpy(ref, m_shader->lastCameraPosition(), sizeof ref);
    else
        boundsCentre(ref);
    std::vector<float> keys = triangleKeys(begin, triangles, ref, camera, skinned);

    std::vector<int> order(triangles);
    std::iota(order.begin(), order.end(), 0);
    // BACKTOFRONT and OUTSIDEIN put the largest distance first; the stable sort keeps triangles
    // with equal keys in their current order.
    const bool farthestFirst = mode == Shader::SORT_BACKTOFRONT || mode == Shader::SORT_OUTSIDEIN;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return farthestFirst ? keys[a] > keys[b] : keys[a] < keys[b]; });
    reorderTriangles(order, begin);
}

} // namespace gr
