/*
 * Implements the fixed-function templates. Each clone keeps its own parameter values, set by name,
 * while the flags, blend factors and context sit in the Shared record made by the template's
 * constructor. begin flushes the context's 2D batch. beginPass for pass 0 then turns the values
 * into GL state in a fixed order: applyState, the projection, applyLighting, the model-view and
 * applyTextures. Setters ignore names they do not list, and getters give zeros or a default matrix
 * for them.
 */
#include "gr/gl1/GL1_Shader_Default.h"

#include "gr/gl/GL_StateCache.h"
#include "gr/gl/GL_Texture.h"
#include "gr/gl1/GL1_Context.h"
#include "lang/math/MathUtil.h"

#include <cstring>

namespace gr {

namespace {

// A null name never matches.
bool is(const char* name, const char* wanted) { return name && std::strcmp(name, wanted) == 0; }

void copy4(float* to, const float* from) { std::memcpy(to, from, 4 * sizeof(float)); }

// Every texture given must be a GL_Texture, since the cast is unchecked; null gives object 0,
// which leaves the unit untextured.
GLuint textureObject(Texture* texture) { return texture ? static_cast<GL_Texture*>(texture)->textureObject() : 0; }

// Copies the 3x4 view transform into the top three rows; the bottom row stays 0 0 0 1 from the
// identity.
math::float4x4 toMatrix(const ViewTransform& view) {
    math::float4x4 m = math::float4x4::identity();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col)
            m.m[row][col] = view.m[row][col];
    }
    return m;
}

// The fixed specular colour of light 0.
const float LIGHT_SPECULAR[4] = {1, 1, 1, 1};

} // namespace

// Only this constructor makes a Shared record; clone's copy keeps the template's m_shared.
GL1_Shader_Default::GL1_Shader_Default(GL1_Context* context, const lang::String& name, int flags, GLenum blendSrc,
                                       GLenum blendDst)
    : m_shared(new Shared), m_name(name) {
    m_shared->context = context;
    m_shared->flags = flags;
    m_shared->blendSrc = blendSrc;
    m_shared->blendDst = blendDst;
}

// The clone starts with the template's current values, textures and name.
lang::Ptr<Shader> GL1_Shader_Default::clone() const { return new GL1_Shader_Default(*this); }

void GL1_Shader_Default::setTexture(const char* name, Texture* texture) {
    if (is(name, "BASEMAP"))
        m_baseMap = texture;
    else if (is(name, "BASEMAP1"))
        m_baseMap1 = texture;
}

void GL1_Shader_Default::setMatrix(const char* name, const math::float4x4& value) {
    if (is(name, "WORLDTM"))
        m_world = value;
}

void GL1_Shader_Default::setVector(const char* name, const float value[4]) {
    if (is(name, "AMBIENTC"))
        copy4(m_ambient, value);
    else if (is(name, "DIFFUSEC"))
        copy4(m_diffuse, value);
    else if (is(name, "SPECULARC"))
        copy4(m_specular, value);
    else if (is(name, "LIGHTP0"))
        copy4(m_lightPosition, value);
    else if (is(name, "SCALEBIAS"))
        copy4(m_scaleBias, value);
}

void GL1_Shader_Default::setFloat(const char* name, float value) {
    if (is(name, "LINE_WIDTH"))
        m_lineWidth = value;
    else if (is(name, "ALPHA_FACTOR"))
        m_alphaFactor = value;
}

Texture* GL1_Shader_Default::getTexture(const char* name) const {
    if (is(name, "BASEMAP"))
        return m_baseMap.get();
    if (is(name, "BASEMAP1"))
        return m_baseMap1.get();
    return nullptr;
}

// Unknown names give a default-constructed matrix.
void GL1_Shader_Default::getMatrix(math::float4x4* out, const char* name) const {
    *out = is(name, "WORLDTM") ? m_world : math::float4x4();
}

// Unknown names copy out four zeros.
void GL1_Shader_Default::getVector(float out[4], const char* name) const {
    static const float ZERO[4] = {0, 0, 0, 0};
    const float* v = is(name, "AMBIENTC")    ? m_ambient
                     : is(name, "DIFFUSEC")  ? m_diffuse
                     : is(name, "SPECULARC") ? m_specular
                     : is(name, "LIGHTP0")   ? m_lightPosition
                     : is(name, "SCALEBIAS") ? m_scaleBias
                                             : ZERO;
    copy4(out, v);
}

float GL1_Shader_Default::getFloat(const char* name) const {
    if (is(name, "LINE_WIDTH"))
        return m_lineWidth;
    if (is(name, "ALPHA_FACTOR"))
        return m_alphaFactor;
    return 0;
}

void GL1_Shader_Default::setColour(const float rgba[4]) { copy4(m_colour, rgba); }

// The default scale-bias 1,0,0,0 returns false and leaves *out untouched. Otherwise the first
// component scales both axes and the next two are offsets: 0.5,0.25,0,0 maps u to 0.5u+0.25 and v
// to 0.5v. The fourth component takes part only in the comparison.
bool GL1_Shader_Default::textureTransform(math::float4x4* out) const {
    static const float DEFAULT[4] = {1, 0, 0, 0};
    if (std::memcmp(m_scaleBias, DEFAULT, sizeof DEFAULT) == 0)
        return false;
    // Scale on both axes, then the offset.
    math::float4x4 m = math::float4x4::identity();
    m.m[0][0] = m.m[1][1] = m_scaleBias[0];
    m.m[0][3] = m_scaleBias[1];
    m.m[1][3] = m_scaleBias[2];
    *out = m;
    return true;
}

// Always one pass; the flush comes first, so any pending 2D batch is drawn before this shader's
// state is set.
int GL1_Shader_Default::begin() {
    if (m_shared->context)
        m_shared->context->flush2D();
    return 1;
}

// Only pass 0 does work, and nothing happens without a context. Order matters: applyLighting loads
// the view matrix for the light position, then the model-view is replaced by view * world.
void GL1_Shader_Default::beginPass(int pass) {
    GL1_Context* context = m_shared->context;
    if (pass != 0 || !context)
        return;
    applyState();
    GL1_StateCache& fixed = context->fixedState();
    fixed.loadMatrix(GL1_StateCache::MATRIX_PROJECTION, *context->projectionTransform());
    const math::float4x4 view = toMatrix(*context->viewTransform());
    applyLighting(view);
    fixed.loadMatrix(GL1_StateCache::MATRIX_MODELVIEW, view * m_world);
    applyTextures();
}

void GL1_Shader_Default::applyState() const {
    const int flags = m_shared->flags;
    GL_StateCache& cache = GL_StateCache::instance();
    GL1_StateCache& fixed = m_shared->context->fixedState();
    cache.setCurrentPass(nullptr);
    // NO_DEPTH turns off both the depth test and depth writes; the depth function is set only when
    // testing.
    const bool noDepth = (flags & NO_DEPTH) != 0;
    cache.setDepthTest(!noDepth);
    cache.setDepthMask(!noDepth);
    if (!noDepth)
        cache.setDepthFunc(GL_LESS);
    cache.setCulling((flags & NO_CULLING) == 0);
    const GLenum src = m_shared->blendSrc, dst = m_shared->blendDst;
    // Blending is on unless the factors are GL_ONE, GL_ZERO; sprite-alpha's GL_ONE,
    // GL_ONE_MINUS_SRC_ALPHA turns it on.
    const bool blending = src != GL_ONE || dst != GL_ZERO;
    cache.setBlending(blending);
    if (blending)
        cache.setBlendFunc(src, dst);
    // GL_NORMALIZE keeps normals at unit length under a scaled world matrix, as lighting needs.
    fixed.setEnabled(GL_NORMALIZE, true);
    fixed.setEnabled(GL_DITHER, false);
    cache.setLineWidth(m_lineWidth);

    // Without colour material the colour is white with the fade as alpha, so the modulating unit 0
    // keeps texel colours and only scales alpha: ALPHA_FACTOR 0.5 halves every texel's alpha.
    const bool material = (flags & COLOUR_MATERIAL) != 0;
    fixed.setEnabled(GL_COLOR_MATERIAL, material);
    // Not cached: drawing with a colour array leaves the current colour undefined.
    if (material)
        glColor4f(m_colour[0], m_colour[1], m_colour[2], m_colour[3] * m_alphaFactor);
    else
        glColor4f(1, 1, 1, m_alphaFactor);
}

// Lighting and light 0 switch together. The light's specular colour is fixed white; only the
// material's specular comes from SPECULARC.
void GL1_Shader_Default::applyLighting(const math::float4x4& view) const {
    GL1_StateCache& fixed = m_shared->context->fixedState();
    const bool lit = (m_shared->flags & LIGHTING) != 0;
    fixed.setEnabled(GL_LIGHTING, lit);
    fixed.setEnabled(GL_LIGHT0, lit);
    if (!lit)
        return;
    // The light's position is taken in view space.
    fixed.loadMatrix(GL1_StateCache::MATRIX_MODELVIEW, view);
    // GL transforms the position by the current model-view, so this must follow the load of view.
    glLightfv(GL_LIGHT0, GL_POSITION, m_lightPosition);
    glLightfv(GL_LIGHT0, GL_AMBIENT, m_ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, m_diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, LIGHT_SPECULAR);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m_specular);
}

// Without TEXTURED, both units get object 0 and texturing off, so any maps set are ignored. Unit 0
// multiplies the texture by the colour. Unit 1 is touched only on devices with two or more units;
// when it has a texture, it keeps the previous colour and multiplies in its own alpha.
void GL1_Shader_Default::applyTextures() const {
    GL_StateCache& cache = GL_StateCache::instance();
    GL1_StateCache& fixed = m_shared->context->fixedState();
    const bool textured = (m_shared->flags & TEXTURED) != 0;
    const GLuint base = textured ? textureObject(m_baseMap.get()) : 0;
    const GLuint second = textured ? textureObject(m_baseMap1.get()) : 0;
    cache.bindTexture(0, base);
    fixed.setTexturing(0, base != 0);
    fixed.setCombine(0, GL1_StateCache::COMBINE_MODULATE);
    if (fixed.textureUnits() < 2)
        return;
    cache.bindTexture(1, second);
    fixed.setTexturing(1, second != 0);
    if (second)
        fixed.setCombine(1, GL1_StateCache::COMBINE_KEEP_COLOUR);
}

} // namespace gr
