/*
 * Implements the process-wide state shadow. Each setter compares the request with the remembered
 * value, where -1 or a false known flag means unknown. On a match it returns; otherwise it records
 * the value, issues the GL call and counts it in m_calls. invalidate() is needed for a new context
 * or after state was changed behind the cache's back; invalidateClearAndMasks covers only direct
 * clears. Depth and stencil clears under an enabled, known scissor are deferred with a copy of
 * that rectangle. They are flushed by finishPendingClear, which turning depth testing or writing
 * on and a clear under another rectangle also trigger.
 */
#include "gr/gl/GL_StateCache.h"

#include <cstring>

namespace gr {

GL_StateCache& GL_StateCache::instance() {
    // Constructed on the first call and kept until the program exits; the private constructor
    // calls invalidate().
    static GL_StateCache cache;
    return cache;
}

void GL_StateCache::invalidate() {
    // -1 never equals int(on) or a GLenum value, so the next request of each of these states
    // issues its call.
    m_culling = m_cullFace = m_depthTest = m_depthMask = m_depthFunc = -1;
    m_blending = m_blendEquation = m_blendSrc = m_blendDst = -1;
    // m_program is 0 but not known, so even useProgram(0) calls through afterwards.
    m_program = 0;
    m_programKnown = false;
    m_activeUnit = -1;
    for (int i = 0; i < TEXTURE_UNITS; ++i) {
        m_textures[i] = 0;
        m_textureKnown[i] = false;
    }
    m_viewportKnown = false;
    m_scissorKnown = false;
    m_scissorEnabled = -1;
    m_clearColorKnown = false;
    m_lineWidth = -1;
    m_frontFace = -1;
    m_pass = nullptr;
    // A new context has nothing to finish.
    m_pendingClear = 0;
}

void GL_StateCache::invalidateClearAndMasks() {
    // The scissor rectangle itself stays known; only the enable flag becomes unknown.
    m_clearColorKnown = false;
    m_depthMask = -1;
    m_scissorEnabled = -1;
}

namespace {

void enable(GLenum cap, bool on) {
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

} // namespace

void GL_StateCache::setCulling(bool on) {
    // int(on) is 0 or 1 and is compared with a cache that also holds -1 for unknown.
    if (m_culling == int(on))
        return;
    m_culling = on;
    enable(GL_CULL_FACE, on);
    ++m_calls;
}

void GL_StateCache::setCullFace(GLenum face) {
    if (m_cullFace == int(face))
        return;
    m_cullFace = face;
    glCullFace(face);
    ++m_calls;
}

void GL_StateCache::clearDepthStencil(GLbitfield bits) {
    // The colour bit is dropped. For example, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT clears
    // only depth here.
    bits &= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    if (!bits)
        return;
    // A clear is deferred only when the scissor is enabled and its rectangle is known, because
    // finishing it must set that exact rectangle again.
    const bool scissored = m_scissorEnabled == 1 && m_scissorKnown;
    // A clear pending under a different rectangle, or a request with no scissor, flushes the old
    // one first, so only one rectangle is ever pending. Under the same rectangle the bits merge: a
    // pending depth clear plus a stencil request become one glClear of both.
    if (m_pendingClear && (!scissored || std::memcmp(m_pendingScissor, m_scissor, sizeof m_scissor) != 0))
        finishPendingClear();
    if (!scissored) {
        if (bits & GL_DEPTH_BUFFER_BIT)
            setDepthMask(true);
        glClear(bits);
        ++m_calls;
        return;
    }
    std::memcpy(m_pendingScissor, m_scissor, sizeof m_scissor);
    m_pendingClear |= bits;
}

void GL_StateCache::finishPendingClear() {
    if (!m_pendingClear)
        return;
    const GLbitfield bits = m_pendingClear;
    // Cleared before the setters below run, so setDepthMask(true) does not re-enter with the same
    // bits.
    m_pendingClear = 0;
    // Saves the current state so it can be restored after clearing under the pending rectangle.
    const int depthMask = m_depthMask, scissorEnabled = m_scissorEnabled;
    const bool scissorKnown = m_scissorKnown;
    int scissor[4];
    std::memcpy(scissor, m_scissor, sizeof scissor);
    // setScissor also enables the scissor test.
    setScissor(m_pendingScissor);
    if (bits & GL_DEPTH_BUFFER_BIT)
        setDepthMask(true);
    glClear(bits);
    ++m_calls;
    // An unknown mask (-1) is left as the clear set it, which is on.
    if (depthMask >= 0)
        setDepthMask(depthMask != 0);
    if (scissorKnown)
        setScissor(scissor);
    // setScissor turned the test on; a test that was known to be off is turned off again directly.
    // An unknown one stays on.
    if (scissorEnabled == 0) {
        glDisable(GL_SCISSOR_TEST);
        m_scissorEnabled = 0;
        ++m_calls;
    }
}

void GL_StateCache::setDepthTest(bool on) {
    // A deferred clear is finished before depth testing can read the buffer. This happens even
    // when the test is already on.
    if (on)
        finishPendingClear();
    if (m_depthTest == int(on))
        return;
    m_depthTest = on;
    enable(GL_DEPTH_TEST, on);
    ++m_calls;
}

void GL_StateCache::setDepthMask(bool on) {
    if (on)
        finishPendingClear();
    if (m_depthMask == int(on))
        return;
    m_depthMask = on;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
    ++m_calls;
}

void GL_StateCache::setDepthFunc(GLenum func) {
    if (m_depthFunc == int(func))
        return;
    m_depthFunc = func;
    glDepthFunc(func);
    ++m_calls;
}

void GL_StateCache::setBlending(bool on) {
    if (m_blending == int(on))
        return;
    m_blending = on;
    enable(GL_BLEND, on);
    ++m_calls;
}

void GL_StateCache::setBlendEquation(GLenum equation) {
    if (m_blendEquation == int(equation))
        return;
    m_blendEquation = equation;
    // Only the imaging subset offers it before OpenGL 1.4.
    if (glBlendEquation)
        glBlendEquation(equation);
    ++m_calls;
}

void GL_StateCache::setBlendFunc(GLenum src, GLenum dst) {
    if (m_blendSrc == int(src) && m_blendDst == int(dst))
        return;
    m_blendSrc = src;
    m_blendDst = dst;
    glBlendFunc(src, dst);
    ++m_calls;
}

void GL_StateCache::useProgram(GLuint program) {
    if (m_programKnown && m_program == program)
        return;
    m_program = program;
    m_programKnown = true;
    // Fixed-function drivers have no programs; 0 is their only state.
    if (glUseProgram)
        glUseProgram(program);
    ++m_calls;
}

void GL_StateCache::activeTexture(int unit) {
    if (m_activeUnit == unit)
        return;
    m_activeUnit = unit;
    // No range check; the unit is added to GL_TEXTURE0 as given.
    glActiveTexture(GL_TEXTURE0 + unit);
    ++m_calls;
}

void GL_StateCache::bindTexture(int unit, GLuint texture) {
    activeTexture(unit);
    // Units at or beyond TEXTURE_UNITS, such as 9, are not cached and are bound on every call.
    if (unit >= 0 && unit < TEXTURE_UNITS) {
        if (m_textureKnown[unit] && m_textures[unit] == texture)
            return;
        m_textures[unit] = texture;
        m_textureKnown[unit] = true;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    ++m_calls;
}

void GL_StateCache::forgetTexture(GLuint texture) {
    for (int i = 0; i < TEXTURE_UNITS; ++i) {
        // Every unit holding the id becomes unknown but keeps the id, so boundTexture still
        // returns it.
        if (m_textures[i] == texture)
            m_textureKnown[i] = false;
    }
}

void GL_StateCache::forgetProgram(GLuint program) {
    // Only matters if the deleted program is the one remembered as current.
    if (m_program == program)
        m_programKnown = false;
}

void GL_StateCache::setViewport(const int r[4]) {
    if (m_viewportKnown && std::memcmp(m_viewport, r, sizeof m_viewport) == 0)
        return;
    std::memcpy(m_viewport, r, sizeof m_viewport);
    m_viewportKnown = true;
    glViewport(r[0], r[1], r[2], r[3]);
    ++m_calls;
    // Viewport changes are also counted on their own, in addition to m_calls.
    ++m_viewportCalls;
}

void GL_StateCache::setScissor(const int r[4]) {
    // Enabling happens even when the rectangle itself is unchanged.
    if (m_scissorEnabled != 1) {
        m_scissorEnabled = 1;
        glEnable(GL_SCISSOR_TEST);
        ++m_calls;
    }
    if (m_scissorKnown && std::memcmp(m_scissor, r, sizeof m_scissor) == 0)
        return;
    std::memcpy(m_scissor, r, sizeof m_scissor);
    m_scissorKnown = true;
    glScissor(r[0], r[1], r[2], r[3]);
    ++m_calls;
}

void GL_StateCache::setClearColor(const float rgba[4]) {
    if (m_clearColorKnown && std::memcmp(m_clearColor, rgba, sizeof m_clearColor) == 0)
        return;
    std::memcpy(m_clearColor, rgba, sizeof m_clearColor);
    m_clearColorKnown = true;
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    ++m_calls;
}

void GL_StateCache::setLineWidth(float width) {
    // The initial -1 is never a valid width, so the first request always calls through.
    if (m_lineWidth == width)
        return;
    m_lineWidth = width;
    glLineWidth(width);
    ++m_calls;
}

void GL_StateCache::setFrontFace(GLenum mode) {
    if (m_frontFace == int(mode))
        return;
    m_frontFace = mode;
    glFrontFace(mode);
    ++m_calls;
}

} // namespace gr
