/*
 * Holds an effect's techniques, loaded by GL_EffectParser, together with named parameter values,
 * and binds them to OpenGL pass by pass. Callers use begin to get the pass count, then call
 * beginPass and endPass for each pass. beginPass applies the pass's render state and makes its
 * program the state cache's current pass, which GL_Primitive::render reads. It then uploads every
 * stored parameter whose name the program has as a uniform. Parameters live in one array per kind,
 * searched by name; setting an existing name overwrites it and a new name appends. Technique index
 * 255 means none is selected.
 */
#include "gr/gl/GL_Shader.h"

#include "gr/Context.h"
#include "gr/gl/GL_EffectParser.h"
#include "gr/gl/GL_StateCache.h"
#include "gr/gl/GL_Texture.h"

#include <cstring>

namespace gr {

namespace {

// Linear search by exact name that returns the first match, or nullptr. The const overload below
// serves the getters.
template <class T>
T* findParam(lang::Array<T>& params, const char* name) {
    for (T& p : params) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

template <class T>
const T* findParam(const lang::Array<T>& params, const char* name) {
    for (const T& p : params) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

// Fallback for missing matrices and null matrix-array entries; references returned to it stay
// valid for the program's life.
const math::float4x4 IDENTITY = math::float4x4::identity();

} // namespace

GL_Shader::GL_Shader(Context* context, const lang::String& name, const lang::String& effectPath, int flags)
    : m_context(context), m_name(name), m_path(effectPath), m_flags(flags) {}

GL_Shader::~GL_Shader() {}

// Clears and deselects before parsing, so a throw from the parser leaves no techniques and none
// selected. On success the first technique is selected, if there is one.
void GL_Shader::load() {
    m_techniques.clear();
    m_technique = 255;
    m_techniqueSelected = false;
    GL_EffectParser::load(m_path, *this);
    if (!m_techniques.empty()) {
        m_technique = 0;
        m_techniqueSelected = true;
    }
}

// The previous selection is not kept; after load, technique 0 is selected again.
void GL_Shader::reload() {
    m_technique = 255;
    m_techniqueSelected = false;
    load();
}

lang::Ptr<Shader> GL_Shader::clone() const {
    GL_Shader* copy = new GL_Shader(m_context, m_name, m_path, m_flags);
    copy->m_techniques = m_techniques;
    copy->m_technique = m_technique;
    copy->m_techniqueSelected = m_techniqueSelected;
    copy->m_priority = m_priority;
    copy->m_sortMode = m_sortMode;
    copy->m_floats = m_floats;
    copy->m_vectors = m_vectors;
    copy->m_matrices = m_matrices;
    copy->m_matrixArrays = m_matrixArrays;
    copy->m_textures = m_textures;
    return copy;
}

GL_Technique* GL_Shader::technique() const {
    // Index 255, or any index past the list, gives nullptr.
    return m_technique < m_techniques.size() ? m_techniques[m_technique].get() : nullptr;
}

void GL_Shader::setTechnique(const char* name) {
    // A null or empty name means "Default". An unknown name clears the selection, so begin then
    // returns 0.
    if (!name || !*name)
        name = "Default";
    for (int i = 0; i < m_techniques.size(); ++i) {
        if (m_techniques[i]->name() == name) {
            m_technique = i;
            m_techniqueSelected = true;
            return;
        }
    }
    m_technique = 255;
    m_techniqueSelected = false;
}

// Unlike setTechnique, a null or empty name is not mapped to "Default" here.
bool GL_Shader::hasTechnique(const char* name) const {
    if (!name || !*name)
        return false;
    for (const lang::Ptr<GL_Technique>& t : m_techniques) {
        if (t->name() == name)
            return true;
    }
    return false;
}

void GL_Shader::setTexture(const char* name, Texture* texture) {
    if (TextureParam* p = findParam(m_textures, name))
        p->value = texture;
    else
        m_textures.add(TextureParam{name, texture});
}

void GL_Shader::setMatrix(const char* name, const math::float4x4& value) {
    if (MatrixParam* p = findParam(m_matrices, name))
        p->value = value;
    else
        m_matrices.add(MatrixParam{name, value});
}

// Stored under the name toString gives the parameter. Null pointers become identity; e.g. {&a,
// nullptr} stores {a, I}.
void GL_Shader::setMatrixArray(ShaderParam param, const math::float4x4* const* matrices, int count) {
    std::vector<math::float4x4> copy;
    for (int i = 0; i < count; ++i)
        copy.push_back(matrices[i] ? *matrices[i] : IDENTITY);
    const char* name = toString(param);
    if (MatrixArrayParam* p = findParam(m_matrixArrays, name))
        p->value = std::move(copy);
    else
        m_matrixArrays.add(MatrixArrayParam{name, std::move(copy)});
}

void GL_Shader::setVector(const char* name, const float value[4]) {
    if (VectorParam* p = findParam(m_vectors, name)) {
        std::memcpy(p->value, value, sizeof p->value);
    } else {
        VectorParam v{name, {}};
        std::memcpy(v.value, value, sizeof v.value);
        m_vectors.add(v);
    }
}

void GL_Shader::setFloat(const char* name, float value) {
    if (FloatParam* p = findParam(m_floats, name))
        p->value = value;
    else
        m_floats.add(FloatParam{name, value});
}

// Missing parameters read as defaults: a null texture, a default-constructed matrix, a zero vector
// or 0.0f.
Texture* GL_Shader::getTexture(const char* name) const {
    const TextureParam* p = findParam(m_textures, name);
    return p ? p->value.get() : nullptr;
}

void GL_Shader::getMatrix(math::float4x4* out, const char* name) const {
    const MatrixParam* p = findParam(m_matrices, name);
    *out = p ? p->value : math::float4x4();
}

void GL_Shader::getVector(float out[4], const char* name) const {
    const VectorParam* p = findParam(m_vectors, name);
    for (int i = 0; i < 4; ++i)
        out[i] = p ? p->value[i] : 0.0f;
}

float GL_Shader::getFloat(const char* name) const {
    const FloatParam* p = findParam(m_floats, name);
    return p ? p->value : 0.0f;
}

// Reads back the parameters stored under the fixed names "CAMERAP", "WORLDTM" and "BONEWORLDTM".
// Missing values give a zero vector, identity or a count of 0.
const float* GL_Shader::lastCameraPosition() const {
    static const float ZERO[4] = {0, 0, 0, 0};
    const VectorParam* p = findParam(m_vectors, "CAMERAP");
    return p ? p->value : ZERO;
}

const math::float4x4& GL_Shader::lastWorldTransform() const {
    const MatrixParam* p = findParam(m_matrices, "WORLDTM");
    return p ? p->value : IDENTITY;
}

int GL_Shader::boneTransformCount() const {
    const MatrixArrayParam* p = findParam(m_matrixArrays, "BONEWORLDTM");
    return p ? static_cast<int>(p->value.size()) : 0;
}

const math::float4x4& GL_Shader::boneTransform(int index) const {
    const MatrixArrayParam* p = findParam(m_matrixArrays, "BONEWORLDTM");
    // An out-of-range bone index gives identity, not an error.
    return p && index >= 0 && index < static_cast<int>(p->value.size()) ? p->value[index] : IDENTITY;
}

// Flushes pending 2D drawing before the effect changes device state. Returns 0 passes when no
// technique is selected.
int GL_Shader::begin() {
    if (m_context)
        m_context->flush2D();
    GL_Technique* t = technique();
    return t ? t->passes().size() : 0;
}

void GL_Shader::beginPass(int index) {
    GL_Technique* t = technique();
    // An out-of-range index is ignored, and the current pass stays as it was.
    if (!t || index < 0 || index >= t->passes().size())
        return;
    GL_Pass& pass = *t->passes()[index];
    pass.renderState().apply();
    GL_Shader_Platform& program = *pass.program();
    GL_StateCache::instance().setCurrentPass(&program);
    for (const FloatParam& p : m_floats) {
        int u = program.findUniform(p.name.c_str());
        if (u >= 0)
            program.setFloat(u, p.value);
    }
    for (const VectorParam& p : m_vectors) {
        int u = program.findUniform(p.name.c_str());
        if (u >= 0)
            program.setFloat4(u, p.value);
    }
    for (const MatrixParam& p : m_matrices) {
        int u = program.findUniform(p.name.c_str());
        if (u >= 0)
            program.setMatrix(u, &p.value.m[0][0]);
    }
    // The texture unit is the parameter's index in m_textures, not a count of bound samplers. E.g.
    // if entries 0 and 2 have uniforms, they bind units 0 and 2. A null texture binds object 0.
    for (int k = 0; k < m_textures.size(); ++k) {
        int u = program.findUniform(m_textures[k].name.c_str());
        if (u < 0)
            continue;
        GL_Texture* texture = static_cast<GL_Texture*>(m_textures[k].value.get());
        GL_StateCache::instance().bindTexture(k, texture ? texture->textureObject() : 0);
        program.setSampler(u, k);
    }
    for (const MatrixArrayParam& p : m_matrixArrays) {
        int u = program.findUniform(p.name.c_str());
        // Empty arrays are skipped because value[0] would not exist.
        if (u >= 0 && !p.value.empty())
            program.setMatrixArray(u, &p.value[0].m[0][0], static_cast<int>(p.value.size()));
    }
}

// Clears the current pass, so GL_Primitive::render draws nothing until the next beginPass. Render
// states stay as applied.
void GL_Shader::endPass() { GL_StateCache::instance().setCurrentPass(nullptr); }

} // namespace gr
