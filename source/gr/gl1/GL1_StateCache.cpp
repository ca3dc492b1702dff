/*
 * Caches fixed-function state so GL is called only on a change. It covers the switches in
 * SWITCH_CAPS, each unit's 2D texturing and combine mode, the loaded matrices and the matrix mode.
 * invalidate marks every value unknown (-1 or false), so the first set of each one reaches GL;
 * every real GL call adds to m_calls. Unit selection goes through GL_StateCache::instance's
 * activeTexture.
 */
#include "gr/gl1/GL1_StateCache.h"

#include "gr/gl/GL_StateCache.h"

#include <algorithm>
#include <cstring>

namespace gr {

namespace {

const GLenum SWITCH_CAPS[] = {GL_COLOR_MATERIAL, GL_LIGHTING, GL_LIGHT0, GL_NORMALIZE, GL_DITHER};

// Caps outside SWITCH_CAPS give -1, and setEnabled ignores them.
int switchIndex(GLenum cap) {
    for (int i = 0; i < int(sizeof SWITCH_CAPS / sizeof SWITCH_CAPS[0]); ++i) {
        if (SWITCH_CAPS[i] == cap)
            return i;
    }
    return -1;
}

} // namespace

GL1_StateCache::GL1_StateCache() {
    // units starts at 2 in case the query writes nothing; the count is then clamped to
    // 1..TEXTURE_UNITS, so a report of 0 gives 1.
    GLint units = 2;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    m_units = std::max(1, std::min<int>(units, TEXTURE_UNITS));
    invalidate();
}

// Forgets every cached value, so the next set of each one reaches GL whatever it was.
void GL1_StateCache::invalidate() {
    std::fill(m_switches, m_switches + SWITCHES, -1);
    std::fill(m_texturing, m_texturing + TEXTURE_UNITS, -1);
    std::fill(m_combine, m_combine + TEXTURE_UNITS, -1);
    std::fill(m_matrixKnown, m_matrixKnown + MATRIX_COUNT, false);
    m_matrixMode = -1;
}

void GL1_StateCache::setEnabled(GLenum cap, bool on) {
    int i = switchIndex(cap);
    // The bool is compared as 0 or 1 against the cache; the unknown -1 never matches.
    if (i < 0 || m_switches[i] == int(on))
        return;
    m_switches[i] = on;
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
    ++m_calls;
}

void GL1_StateCache::setTexturing(int unit, bool on) {
    // Units out of range are ignored. The active unit changes as a side effect and is not
    // restored.
    if (unit < 0 || unit >= m_units || m_texturing[unit] == int(on))
        return;
    m_texturing[unit] = on;
    GL_StateCache::instance().activeTexture(unit);
    if (on)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
    ++m_calls;
}

void GL1_StateCache::setCombine(int unit, Combine combine) {
    if (unit < 0 || unit >= m_units || m_combine[unit] == combine)
        return;
    m_combine[unit] = combine;
    GL_StateCache::instance().activeTexture(unit);
    // Modulate multiplies the texture by the incoming colour. The other mode copies the previous
    // stage's RGB and multiplies the previous alpha by the texture's alpha.
    if (combine == COMBINE_MODULATE) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    } else {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    }
    ++m_calls;
}

void GL1_StateCache::selectMatrix(int which) {
    // All texture matrices share the GL_TEXTURE mode, so the unit is selected first and the mode
    // is cached as MATRIX_TEXTURE0. MODES is indexed by matrix id, so projection, model-view and
    // texture 0 must be 0, 1 and 2.
    if (which >= MATRIX_TEXTURE0) {
        // The texture matrix mode acts on the active unit.
        GL_StateCache::instance().activeTexture(which - MATRIX_TEXTURE0);
        which = MATRIX_TEXTURE0;
    }
    if (m_matrixMode == which)
        return;
    m_matrixMode = which;
    static const GLenum MODES[] = {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE};
    glMatrixMode(MODES[which]);
    ++m_calls;
}

void GL1_StateCache::loadMatrix(int which, const math::float4x4& m) {
    // Matrices of units the device lacks are dropped, and a matrix bit-equal to the last one
    // loaded skips GL. The transpose load takes row-major m, so a translation in m[0][3] lands
    // where GL expects it.
    if (which < 0 || which >= MATRIX_COUNT || (which >= MATRIX_TEXTURE0 && which - MATRIX_TEXTURE0 >= m_units))
        return;
    if (m_matrixKnown[which] && std::memcmp(&m_matrices[which], &m, sizeof m) == 0)
        return;
    m_matrices[which] = m;
    m_matrixKnown[which] = true;
    selectMatrix(which);
    glLoadTransposeMatrixf(&m.m[0][0]);
    ++m_calls;
}

} // namespace gr
