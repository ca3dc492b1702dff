#include "gr/Batch2D.h"

#include "gr/Image.h"
#include "gr/Shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace gr {

Batch2D::Batch2D(Sink* sink) : m_sink(sink) { grow(1024); }

Batch2D::~Batch2D() {}

void Batch2D::setScreenSize(int width, int height) {
    m_scaleX = width > 0 ? 2.0f / width : 0.0f;
    m_scaleY = height > 0 ? -2.0f / height : 0.0f;
}

const uint16_t* Batch2D::quadIndices() {
    static const std::vector<uint16_t> indices = [] {
        std::vector<uint16_t> list(size_t(MAX_QUADS) * 6);
        static const int CORNERS[6] = {0, 1, 2, 2, 1, 3};
        for (int q = 0; q < MAX_QUADS; ++q)
            for (int i = 0; i < 6; ++i)
                list[size_t(q) * 6 + i] = static_cast<uint16_t>(q * 4 + CORNERS[i]);
        return list;
    }();
    return indices.data();
}

bool Batch2D::transformQuad(const DrawState2D& s, float x, float y, float w, float h, float out[8]) const {
    const float kx = s.scale[0] * m_scaleX;
    const float ky = s.scale[1] * m_scaleY;
    const float bx = x + s.translation[0];
    const float by = y + s.translation[1];
    if (s.angle == 0) {
        const float x0 = bx * kx - 1, x1 = (bx + w) * kx - 1;
        const float y0 = by * ky + 1, y1 = (by + h) * ky + 1;
        if (std::max(x0, x1) < -1 || std::min(x0, x1) > 1 || std::max(y0, y1) < -1 || std::min(y0, y1) > 1)
            return false;
        out[0] = out[4] = x0;
        out[2] = out[6] = x1;
        out[1] = out[3] = y0;
        out[5] = out[7] = y1;
        return true;
    }
    // The item's centre turned about the pivot, and its half sides turned:
    // the bounding box follows from these alone, so an item off the screen
    // costs no corner.
    const float* r = s.rotation;
    const float hw = w * 0.5f, hh = h * 0.5f;
    const float mx = hw - s.pivot[0], my = hh - s.pivot[1];
    const float cx = (bx + s.pivot[0] + r[0] * mx + r[2] * my) * kx - 1;
    const float cy = (by + s.pivot[1] + r[1] * mx + r[3] * my) * ky + 1;
    const float ux = r[0] * hw * kx, uy = r[1] * hw * ky;
    const float vx = r[2] * hh * kx, vy = r[3] * hh * ky;
    const float ex = std::fabs(ux) + std::fabs(vx), ey = std::fabs(uy) + std::fabs(vy);
    if (cx + ex < -1 || cx - ex > 1 || cy + ey < -1 || cy - ey > 1)
        return false;
    out[0] = cx - ux - vx;
    out[1] = cy - uy - vy;
    out[2] = cx + ux - vx;
    out[3] = cy + uy - vy;
    out[4] = cx - ux + vx;
    out[5] = cy - uy + vy;
    out[6] = cx + ux + vx;
    out[7] = cy + uy + vy;
    return true;
}

void Batch2D::grow(int vertices) {
    if (vertices <= m_capacity)
        return;
    int capacity = std::min(MAX_VERTICES, std::max(vertices, m_capacity * 2));
    auto resize = [&](auto& array, int per) {
        using Element = std::remove_reference_t<decltype(array[0])>;
        std::unique_ptr<Element[]> bigger(new Element[size_t(capacity) * per]);
        if (m_vertices > 0)
            std::memcpy(bigger.get(), array.get(), sizeof(Element) * size_t(m_vertices) * per);
        array = std::move(bigger);
    };
    resize(m_positions, 3);
    resize(m_uvs, 2);
    resize(m_colours, 4);
    m_capacity = capacity;
}

void Batch2D::prepare(Type type, float lineWidth, Shader* shader, Image* image, const DrawState2D& state, int n) {
    // The shader is part of the key: the batch draws with its first item's
    // shader, so an opaque colour's shader would draw a translucent rectangle
    // that followed it without blending.
    if (m_vertices > 0 &&
        (m_vertices + n > MAX_VERTICES || type != m_type || (type == LINES && lineWidth != m_lineWidth) ||
         image != m_image.get() || shader != m_shader.get() || !state.batchCompatible(m_state)))
        flush();
    if (m_vertices == 0) {
        m_type = type;
        m_lineWidth = lineWidth;
        if (m_shader.get() != shader)
            m_shader = shader;
        if (m_image.get() != image)
            m_image = image;
        m_state = state;
    }
    if (m_vertices + n > m_capacity)
        grow(m_vertices + n);
}

void Batch2D::putQuadPositions(const float q[8]) {
    float* p = m_positions.get() + size_t(m_vertices) * 3;
    for (int c = 0; c < 4; ++c) {
        p[c * 3] = q[c * 2];
        p[c * 3 + 1] = q[c * 2 + 1];
        p[c * 3 + 2] = DEPTH;
    }
}

void Batch2D::addImageQuad(const DrawState2D& state, Image* image, Shader* shader, float x, float y, float w, float h,
                           const float uv[8]) {
    float q[8];
    if (!transformQuad(state, x, y, w, h, q))
        return;
    prepare(IMAGES, 1, shader, image, state, 4);
    putQuadPositions(q);
    std::memcpy(m_uvs.get() + size_t(m_vertices) * 2, uv, sizeof(float) * 8);
    m_vertices += 4;
}

namespace {

void colourOf(uint32_t c, uint8_t out[4]) {
    out[0] = uint8_t(c >> 16);
    out[1] = uint8_t(c >> 8);
    out[2] = uint8_t(c);
    out[3] = uint8_t(c >> 24);
}

} // namespace

void Batch2D::addRect(const DrawState2D& state, Shader* shader, uint32_t colour, float x, float y, float w, float h) {
    float q[8];
    if (!transformQuad(state, x, y, w, h, q))
        return;
    prepare(TRIANGLES, 1, shader, nullptr, state, 4);
    putQuadPositions(q);
    uint8_t rgba[4];
    colourOf(colour, rgba);
    uint8_t* c = m_colours.get() + size_t(m_vertices) * 4;
    for (int i = 0; i < 4; ++i)
        std::memcpy(c + i * 4, rgba, sizeof rgba);
    m_vertices += 4;
}

void Batch2D::addLine(const DrawState2D& state, Shader* shader, uint32_t colour, float x0, float y0, float x1, float y1,
                      float width) {
    // A line is a degenerate item: origin at the first point, the second point
    // the far corner; only corners 0 and 3 are used.
    float q[8];
    if (!transformQuad(state, x0, y0, x1 - x0, y1 - y0, q))
        return;
    // Turned, the other two corners reach beyond the segment: only its end
    // points decide whether it is on the screen.
    if (std::max(q[0], q[6]) < -1 || std::min(q[0], q[6]) > 1 || std::max(q[1], q[7]) < -1 || std::min(q[1], q[7]) > 1)
        return;
    // The direction in pixel space, before scaling.
    float dx = (q[6] - q[0]) / (m_scaleX != 0 ? m_scaleX * state.scale[0] : 1);
    float dy = (q[7] - q[1]) / (m_scaleY != 0 ? m_scaleY * state.scale[1] : 1);
    float len = std::sqrt(dx * dx + dy * dy);
    float nx = len > 0 ? dx / len : 1, ny = len > 0 ? dy / len : 0;
    // A mirrored item has a negative scale; the device width must stay positive.
    float deviceWidth = width * (std::fabs(state.scale[1]) * nx * nx + std::fabs(state.scale[0]) * ny * ny);
    prepare(LINES, deviceWidth, shader, nullptr, state, 2);
    uint8_t rgba[4];
    colourOf(colour, rgba);
    float* p = m_positions.get() + size_t(m_vertices) * 3;
    uint8_t* c = m_colours.get() + size_t(m_vertices) * 4;
    p[0] = q[0];
    p[1] = q[1];
    p[2] = DEPTH;
    p[3] = q[6];
    p[4] = q[7];
    p[5] = DEPTH;
    std::memcpy(c, rgba, sizeof rgba);
    std::memcpy(c + 4, rgba, sizeof rgba);
    m_vertices += 2;
}

void Batch2D::flush() {
    if (!m_enabled || m_vertices == 0)
        return;
    // Nothing can draw items that came without shader and image.
    if (!m_image && !m_shader) {
        clear();
        return;
    }
    m_enabled = false;
    try {
        if (m_sink)
            m_sink->drawBatch(*this);
    } catch (...) {
        clear();
        m_enabled = true;
        throw;
    }
    clear();
    m_enabled = true;
}

void Batch2D::clear() {
    m_vertices = 0;
    m_shader = nullptr;
    m_image = nullptr;
}

} // namespace gr
