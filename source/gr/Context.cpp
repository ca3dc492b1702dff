/*
 * Holds the state every renderer shares and turns it into device calls. Logical rectangles pass
 * through deviceRect, which undoes the orientation and flips y, before the applyViewport and
 * applyScissor hooks see them. Projections are stored already rotated for the orientation. Calls
 * that change where a 2D batch would land (viewport, target, front face) flush the batch first.
 * Shaders are cached by normalised name and dynamic primitives are pooled per type and format. The
 * factory methods throw GraphicsException here until a renderer overrides them.
 */
#include "gr/Context.h"

#include "gr/Image.h"
#include "gr/Palette.h"
#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "io/PathName.h"
#include "lang/Throwable.h"

#include <algorithm>
#include <cmath>

namespace gr {

namespace {

[[noreturn]] void notSupported() { throw lang::GraphicsException("Not supported"); }

// Rounds up to a multiple of 32: 1 becomes 32, 32 stays 32 and 33 becomes 64.
int roundUp32(int n) { return (n + 31) & ~31; }

// The largest capacities a primitive takes (16-bit indices).
const int MAX_VERTICES = 1 << 24;
const int MAX_INDICES = 0x10000;

} // namespace

Context::Context() {}

Context::~Context() {
    releaseShaders();
    m_renderTarget = nullptr;
}

void Context::releaseShaders() {
    m_dynamicPrimitives.clear();
    m_shaderCache.clear();
    m_shaders.clear();
}

lang::Ptr<Shader> Context::createShader(const lang::String& name, int flags) {
    lang::String key = io::PathName(name).toString();
    lang::Ptr<Shader> shader;
    // A cached name hands out a clone, so each caller gets its own parameter values; the first
    // caller receives the cached instance itself.
    if (const lang::Ptr<Shader>* cached = m_shaderCache.find(key)) {
        shader = (*cached)->clone();
    } else {
        // If loadShader throws, nothing is cached, so the next request for the name tries to load
        // it again.
        shader = loadShader(key, key + ".fx", flags);
        m_shaderCache[key] = shader;
    }
    m_shaders.add(shader);
    return shader;
}

void Context::addToShaderList(const lang::Ptr<Shader>& shader) { m_shaders.add(shader); }

lang::Ptr<Shader> Context::loadShader(const lang::String&, const lang::String&, int) { notSupported(); }

lang::Ptr<Palette> Context::createPalette(int) { notSupported(); }

lang::Ptr<Texture> Context::createTexture(int, int, int, SurfaceFormat*, Palette*, int) { notSupported(); }

lang::Ptr<Texture> Context::loadTexture(const lang::String&) { notSupported(); }

lang::Ptr<Texture> Context::loadCubeTexture(const lang::String&) {
    throw lang::GraphicsException("Cube textures not supported");
}

lang::Ptr<Image> Context::createImage(int, int, int, SurfaceFormat, Palette*) { notSupported(); }

lang::Ptr<Image> Context::loadImage(const lang::String&) { notSupported(); }

lang::Ptr<Primitive> Context::createPrimitive(PrimitiveType, const VertexFormat&, int, int, int) { notSupported(); }

Primitive* Context::getDynamicPrimitive(PrimitiveType type, const VertexFormat& format, int vertices, int indices) {
    // A larger request replaces the primitives of its kind it outgrew, so a
    // batch that grows a little every frame holds one buffer, not one per size.
    // Growing by half again at least keeps such a ramp from reallocating on
    // every frame.
    int wantVertices = roundUp32(vertices), wantIndices = roundUp32(indices);
    for (lang::Ptr<Primitive>& p : m_dynamicPrimitives) {
        if (p->type() != type || !(*p->vertexFormat() == format))
            continue;
        // The first pooled match with room for the request is returned. A match that is too small
        // raises the target to half again its capacity: a pooled 1000 vertices against a request
        // for 1010 gives max(1024, roundUp32(1500)) = 1504.
        if (p->maxVertices() >= vertices && p->maxIndices() >= indices)
            return p.get();
        if (p->maxVertices() < vertices)
            wantVertices = std::max(wantVertices, roundUp32(p->maxVertices() + p->maxVertices() / 2));
        if (p->maxIndices() < indices)
            wantIndices = std::max(wantIndices, roundUp32(p->maxIndices() + p->maxIndices() / 2));
    }
    // The extra growth must not pass what a primitive can hold.
    wantVertices = std::min(wantVertices, std::max(roundUp32(vertices), MAX_VERTICES));
    // The cap limits only the extra growth; a request already above the limit keeps its own
    // rounded size.
    wantIndices = std::min(wantIndices, std::max(roundUp32(indices), MAX_INDICES));
    lang::Ptr<Primitive> p = createPrimitive(type, format, wantVertices, wantIndices, 0);
    // Walks backwards so that removing an entry does not skip the next one. Every pooled primitive
    // of the same kind that the new one covers on both capacities is dropped.
    for (int i = m_dynamicPrimitives.size() - 1; i >= 0; --i) {
        Primitive* old = m_dynamicPrimitives[i].get();
        if (old->type() == type && *old->vertexFormat() == format && old->maxVertices() <= p->maxVertices() &&
            old->maxIndices() <= p->maxIndices())
            m_dynamicPrimitives.remove(i);
    }
    m_dynamicPrimitives.add(p);
    return p.get();
}

void Context::drawLine2D(uint32_t, int, int, int, int, int) {}

void Context::fillRect2D(uint32_t, int, int, int, int) {}

void Context::drawImage2D(Image*, const float[4], int, int, int, int) {}

// Odd orientations are quarter turns, so the logical width is the back buffer's height: a 480 x
// 320 back buffer at orientation 1 reads as 320 wide and 480 high.
int Context::width() const { return (m_orientation & 1) ? m_backHeight : m_backWidth; }

int Context::height() const { return (m_orientation & 1) ? m_backWidth : m_backHeight; }

void Context::deviceRect(const int r[4], int out[4]) const {
    const int x0 = r[0], y0 = r[1], x1 = r[2], y1 = r[3];
    const int W = width(), H = height(), P = m_backHeight;
    // A render target is not rotated; only y is flipped against the target's height.
    if (m_renderTarget) {
        int T = m_renderTarget->height();
        out[0] = x0;
        out[1] = T - y1;
        out[2] = x1 - x0;
        out[3] = y1 - y0;
        return;
    }
    // Each case undoes the orientation's quarter turn, then counts y from the bottom of the
    // physical buffer (P). At orientation 0 on a 480-high buffer, (10, 20, 110, 70) becomes x 10,
    // y 410, width 100, height 50. Orientations 1 and 3 swap width and height.
    switch (m_orientation) {
    case 1:
        out[0] = H - y1;
        out[1] = P - x1;
        out[2] = y1 - y0;
        out[3] = x1 - x0;
        break;
    case 2:
        out[0] = W - x1;
        out[1] = P - (H - y0);
        out[2] = x1 - x0;
        out[3] = y1 - y0;
        break;
    case 3:
        out[0] = y0;
        out[1] = P - (W - x0);
        out[2] = y1 - y0;
        out[3] = x1 - x0;
        break;
    default:
        out[0] = x0;
        out[1] = P - y1;
        out[2] = x1 - x0;
        out[3] = y1 - y0;
        break;
    }
}

void Context::setViewport(const int rect[4]) {
    // The waiting batch is drawn under the old viewport before it changes.
    flush2D();
    for (int i = 0; i < 4; ++i)
        m_viewport[i] = rect[i];
    int device[4];
    deviceRect(rect, device);
    applyViewport(device);
}

void Context::setScissor(const int rect[4]) {
    int device[4];
    deviceRect(rect, device);
    // A rectangle with x1 < x0 or y1 < y0 maps to a negative side, which is clamped to an empty
    // scissor.
    if (device[2] < 0)
        device[2] = 0;
    if (device[3] < 0)
        device[3] = 0;
    applyScissor(device);
}

void Context::setRenderTarget(Texture* target) {
    flush2D();
    // Bound first: a texture the device refuses must not become the target.
    bindRenderTarget(target);
    m_renderTarget = target;
    int rect[4] = {0, 0, target ? target->width() : width(), target ? target->height() : height()};
    setViewport(rect);
}

void Context::setOrientation(int orientation) {
    // Only the low two bits count, so 5 means 1 and -1 means 3.
    orientation &= 3;
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    int rect[4] = {0, 0, width(), height()};
    setViewport(rect);
}

void Context::setSize(int width, int height) {
    if (width == m_backWidth && height == m_backHeight)
        return;
    m_backWidth = width;
    m_backHeight = height;
    int rect[4] = {0, 0, this->width(), this->height()};
    setViewport(rect);
}

void Context::setDisplaySize(int width, int height) {
    m_displayWidth = width;
    m_displayHeight = height;
}

void Context::setPerspectiveProjection(float fov, float nearZ, float farZ, float aspect) {
    // e is the cotangent of half the field of view. The 1 in m[3][2] makes w the view-space z, so
    // after the divide nearZ maps to depth 0 and farZ to 1.
    float e = std::fabs(1.0f / std::tan(fov / 2));
    math::float4x4 m;
    m.m[0][0] = e;
    m.m[1][1] = e * aspect;
    m.m[2][2] = farZ / (farZ - nearZ);
    m.m[2][3] = -nearZ * farZ / (farZ - nearZ);
    m.m[3][2] = 1;
    setProjectionTransform(&m);
}

void Context::resetProjection() {
    math::float4x4 identity = math::float4x4::identity();
    setProjectionTransform(&identity);
}

void Context::setProjectionTransform(const math::float4x4* p) {
    // Orientation 0, and targets that do not rotate with the screen, keep the matrix as given.
    if ((m_renderTarget && !m_renderTarget->rotatesWithScreen()) || m_orientation == 0) {
        m_projection = *p;
        return;
    }
    // Quarter turns are exact: sin and cos of the three angles are 0 or +-1.
    static const float COS[4] = {1, 0, -1, 0};
    static const float SIN[4] = {0, -1, 0, 1};
    float c = COS[m_orientation], s = SIN[m_orientation];
    math::float4x4 r = *p;
    // Only rows 0 and 1 change: clip-space x and y turn with the screen while z and w stay. At
    // orientation 1 (c 0, s -1) the new row 0 is the old row 1, and the new row 1 is the negated
    // old row 0.
    for (int col = 0; col < 4; ++col) {
        r.m[0][col] = c * p->m[0][col] - s * p->m[1][col];
        r.m[1][col] = s * p->m[0][col] + c * p->m[1][col];
    }
    m_projection = r;
}

void Context::toggleFrontFace() {
    flush2D();
    m_frontFaceCW = !m_frontFaceCW;
    applyFrontFace(m_frontFaceCW);
}

// Width and height stay 0 and the buffer stays empty until a frame is captured.
const std::vector<uint8_t>& Context::capturedFrame(int* width, int* height) const {
    *width = m_frameWidth;
    *height = m_frameHeight;
    return m_frame;
}

void Context::finishFrame() {
    // The copy is taken only while capture is on, so turning capture off keeps the last copy.
    // Statistics close after it either way.
    if (m_capture)
        m_frame = readBackBuffer(&m_frameWidth, &m_frameHeight);
    m_lastFrameStats = m_stats;
    m_totalStats.add(m_stats);
    m_stats.reset();
}

} // namespace gr
