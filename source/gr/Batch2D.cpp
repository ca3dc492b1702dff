#include "gr/Batch2D.h"

#include "gr/Image.h"
#include "gr/Shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gr {

Batch2D::Batch2D(Sink* sink) : m_sink(sink) { grow(1024); }

Batch2D::~Batch2D() {}

void Batch2D::setScreenSize(int width, int height) {
    m_scaleX = width > 0 ? 2.0f / width : 0.0f;
    m_scaleY = height > 0 ? -2.0f / height : 0.0f;
}

bool Batch2D::transformQuad(const DrawState2D& s, float x, float y, float w, float h, float out[8]) const {
    const float kx = s.scale[0] * m_scaleX;
    const float ky = s.scale[1] * m_scaleY;
    const float bx = x + s.translation[0];
    const float by = y + s.translation[1];
    if (s.angle == 0) {
        float x0 = bx * kx - 1, x1 = (bx + w) * kx - 1;
        float y0 = by * ky + 1, y1 = (by + h) * ky + 1;
        out[0] = x0;
        out[1] = y0;
        out[2] = x1;
        out[3] = y0;
        out[4] = x0;
        out[5] = y1;
        out[6] = x1;
        out[7] = y1;
        return !(std::max(x0, x1) < -1 || std::min(x0, x1) > 1 || std::max(y0, y1) < -1 || std::min(y0, y1) > 1);
    }
    const float cx = s.pivot[0], cy = s.pivot[1];
    const float* r = s.rotation;
    // Corner offsets from the pivot, rotated, then put back at the pivot.
    const float ax = -cx, ay = -cy, ex = w - cx, ey = h - cy;
    const float ox = bx + cx, oy = by + cy;
    const float px[4] = {ox + r[0] * ax + r[2] * ay, ox + r[0] * ex + r[2] * ay, ox + r[0] * ax + r[2] * ey,
                         ox + r[0] * ex + r[2] * ey};
    const float py[4] = {oy + r[1] * ax + r[3] * ay, oy + r[1] * ex + r[3] * ay, oy + r[1] * ax + r[3] * ey,
                         oy + r[1] * ex + r[3] * ey};
    float lox = 2, hix = -2, loy = 2, hiy = -2;
    for (int i = 0; i < 4; ++i) {
        float nx = px[i] * kx - 1, ny = py[i] * ky + 1;
        out[i * 2] = nx;
        out[i * 2 + 1] = ny;
        lox = std::min(lox, nx);
        hix = std::max(hix, nx);
        loy = std::min(loy, ny);
        hiy = std::max(hiy, ny);
    }
    return !(hix < -1 || lox > 1 || hiy < -1 || loy > 1);
}

void Batch2D::grow(int vertices) {
    if (vertices <= m_capacity)
        return;
    int capacity = std::max(vertices, m_capacity * 2);
    auto resize = [&](std::unique_ptr<float[]>& array, int per) {
        std::unique_ptr<float[]> bigger(new float[size_t(capacity) * per]);
        if (m_vertices > 0)
            std::memcpy(bigger.get(), array.get(), sizeof(float) * size_t(m_vertices) * per);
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
    if (m_vertices > 0 && (type != m_type || (type == LINES && lineWidth != m_lineWidth) || image != m_image.get() ||
                           shader != m_shader.get() || !state.batchCompatible(m_state)))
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

void Batch2D::addImageQuad(const DrawState2D& state, Image* image, Shader* shader, float x, float y, float w, float h,
                           const float uv[8]) {
    float q[8];
    if (!transformQuad(state, x, y, w, h, q))
        return;
    prepare(IMAGES, 1, shader, image, state, 6);
    float* p = m_positions.get() + size_t(m_vertices) * 3;
    float* t = m_uvs.get() + size_t(m_vertices) * 2;
    // Top-left, top-right, bottom-left; bottom-left, top-right, bottom-right.
    static const int CORNERS[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i) {
        int c = CORNERS[i];
        p[0] = q[c * 2];
        p[1] = q[c * 2 + 1];
        p[2] = DEPTH;
        t[0] = uv[c * 2];
        t[1] = uv[c * 2 + 1];
        p += 3;
        t += 2;
    }
    m_vertices += 6;
}

namespace {

void colourOf(uint32_t c, float out[4]) {
    out[0] = float((c >> 16) & 0xFF);
    out[1] = float((c >> 8) & 0xFF);
    out[2] = float(c & 0xFF);
    out[3] = float(c >> 24);
}

} // namespace

void Batch2D::addRect(const DrawState2D& state, Shader* shader, uint32_t colour, float x, float y, float w, float h) {
    float q[8];
    if (!transformQuad(state, x, y, w, h, q))
        return;
    prepare(TRIANGLES, 1, shader, nullptr, state, 6);
    float rgba[4];
    colourOf(colour, rgba);
    float* p = m_positions.get() + size_t(m_vertices) * 3;
    float* c = m_colours.get() + size_t(m_vertices) * 4;
    static const int CORNERS[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i) {
        int k = CORNERS[i];
        p[0] = q[k * 2];
        p[1] = q[k * 2 + 1];
        p[2] = DEPTH;
        std::memcpy(c, rgba, sizeof rgba);
        p += 3;
        c += 4;
    }
    m_vertices += 6;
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
    float rgba[4];
    colourOf(colour, rgba);
    float* p = m_positions.get() + size_t(m_vertices) * 3;
    float* c = m_colours.get() + size_t(m_vertices) * 4;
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
