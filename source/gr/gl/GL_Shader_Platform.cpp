/*
 * Compiles a vertex and a fragment GLSL shader, links them into one program, and then reads the
 * attribute location of every vertex data type and a table of the active uniforms. Callers compile
 * both stages, call link(), look each uniform up once with findUniform, and pass the returned
 * index to the setters. The setters skip the GL call when the cached value already matches.
 * Deleting a program is reported to GL_StateCache, so the cache stops treating that id as current.
 * A failed compile or link deletes the failed object and throws with the driver's log.
 */
#include "gr/gl/GL_Shader_Platform.h"

#include "gr/gl/GL_StateCache.h"
#include "lang/Throwable.h"

#include <cstring>
#include <vector>

namespace gr {

GL_Shader_Platform::GL_Shader_Platform() {
    // -1 means the program does not read that data type. link() replaces these with the real
    // locations.
    for (int& a : m_attributes)
        a = -1;
}

GL_Shader_Platform::~GL_Shader_Platform() { releaseObjects(); }

void GL_Shader_Platform::releaseObjects() {
    if (m_program) {
        // The state cache is told before deletion, because GL may hand the same id to a later
        // program and useProgram would then skip binding it.
        GL_StateCache::instance().forgetProgram(m_program);
        glDeleteProgram(m_program);
    }
    if (m_vertex)
        glDeleteShader(m_vertex);
    if (m_fragment)
        glDeleteShader(m_fragment);
    // Zeroing the ids makes a second call, such as the destructor after an earlier release, do
    // nothing.
    m_program = m_vertex = m_fragment = 0;
}

GLuint GL_Shader_Platform::compile(GLenum kind, const char* what, const lang::String& file,
                                   const lang::String& source) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // A zero or negative log length still gets one zero byte, so log.data() is a valid empty
        // string.
        std::vector<char> log(length > 0 ? length : 1, 0);
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        glDeleteShader(shader);
        throw lang::GraphicsException(lang::Format(lang::String("Failed to compile ") + what + " shader: {0}\n\n{1}",
                                                   file, lang::String(log.data())));
    }
    return shader;
}

void GL_Shader_Platform::compileVertex(const lang::String& file, const lang::String& source) {
    GLuint shader = compile(GL_VERTEX_SHADER, "vertex", file, source);
    // The new shader is compiled before the old one is deleted, so a failed compile throws and
    // leaves the previous shader in place.
    if (m_vertex)
        glDeleteShader(m_vertex);
    m_vertex = shader;
}

void GL_Shader_Platform::compileFragment(const lang::String& file, const lang::String& source) {
    GLuint shader = compile(GL_FRAGMENT_SHADER, "fragment", file, source);
    if (m_fragment)
        glDeleteShader(m_fragment);
    m_fragment = shader;
}

void GL_Shader_Platform::link() {
    if (m_program) {
        GL_StateCache::instance().forgetProgram(m_program);
        glDeleteProgram(m_program);
    }
    m_program = glCreateProgram();
    // Both stages must already be compiled; link() attaches m_vertex and m_fragment without
    // checking hasVertex or hasFragment.
    glAttachShader(m_program, m_vertex);
    glAttachShader(m_program, m_fragment);
    glLinkProgram(m_program);
    GLint ok = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(m_program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(length > 0 ? length : 1, 0);
        glGetProgramInfoLog(m_program, static_cast<GLsizei>(log.size()), nullptr, log.data());
        glDeleteProgram(m_program);
        m_program = 0;
        throw lang::GraphicsException(lang::Format("Failed to link shader!\n\n{0}", lang::String(log.data())));
    }
    glValidateProgram(m_program);

    for (int t = 0; t < DT_SIZE; ++t)
        m_attributes[t] = glGetAttribLocation(m_program, toString(static_cast<VertexDataType>(t)));

    // Clearing the table drops every cached value and sampler unit, so after a relink each setter
    // issues its GL call again.
    m_uniforms.clear();
    GLint count = 0, maxLength = 0;
    glGetProgramiv(m_program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(m_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    // Adds one spare byte to the driver's maximum length. If the driver reports no length, a
    // 256-byte buffer is used.
    std::vector<char> name(maxLength > 0 ? maxLength + 1 : 256, 0);
    for (GLint i = 0; i < count; ++i) {
        Uniform u;
        GLsizei length = 0;
        glGetActiveUniform(m_program, i, static_cast<GLsizei>(name.size()), &length, &u.size, &u.type, name.data());
        // The location is looked up with the name as the driver reports it, such as "bones[0]".
        // The bracket is cut afterwards, so findUniform("bones") finds the array.
        u.location = glGetUniformLocation(m_program, name.data());
        if (char* bracket = std::strchr(name.data(), '['))
            *bracket = 0;
        u.name = lang::String(name.data());
        m_uniforms.add(u);
    }
}

int GL_Shader_Platform::findUniform(const char* name) const {
    for (int i = 0; i < m_uniforms.size(); ++i) {
        if (m_uniforms[i].name == name)
            return m_uniforms[i].location >= 0 ? i : -1;
    }
    return -1;
}

void GL_Shader_Platform::setFloat(int uniform, float value) {
    // There is no bounds check here. The index must come from findUniform on this program since
    // its last link.
    Uniform& u = m_uniforms[uniform];
    if (u.known && u.value[0] == value)
        return;
    u.known = true;
    u.value[0] = value;
    glUniform1f(u.location, value);
    ++m_uploads;
}

void GL_Shader_Platform::setFloat4(int uniform, const float value[4]) {
    Uniform& u = m_uniforms[uniform];
    // memcmp compares bit patterns, so 0.0f and -0.0f count as different and trigger an upload.
    if (u.known && std::memcmp(u.value, value, 4 * sizeof(float)) == 0)
        return;
    u.known = true;
    std::memcpy(u.value, value, 4 * sizeof(float));
    glUniform4fv(u.location, 1, value);
    ++m_uploads;
}

void GL_Shader_Platform::setMatrix(int uniform, const float value[16]) {
    Uniform& u = m_uniforms[uniform];
    if (u.known && std::memcmp(u.value, value, 16 * sizeof(float)) == 0)
        return;
    u.known = true;
    std::memcpy(u.value, value, 16 * sizeof(float));
    // Our matrices are row-major with column vectors, as GLSL's m * v reads
    // them after a transpose.
    glUniformMatrix4fv(u.location, 1, GL_TRUE, value);
    ++m_uploads;
}

void GL_Shader_Platform::setSampler(int uniform, int unit) {
    Uniform& u = m_uniforms[uniform];
    // The sampler unit is cached separately from value[] and starts at -1, so the first call
    // always uploads.
    if (u.unit == unit)
        return;
    u.unit = unit;
    glUniform1i(u.location, unit);
    ++m_uploads;
}

void GL_Shader_Platform::setMatrixArray(int uniform, const float* matrices, int count) {
    Uniform& u = m_uniforms[uniform];
    // The count is clamped to the declared array size. For example, 40 matrices sent to a uniform
    // declared with 32 elements upload only 32.
    if (count > u.size)
        count = u.size;
    if (count > 0)
        glUniformMatrix4fv(u.location, count, GL_TRUE, matrices);
    // value[] no longer matches what the device holds, so the next setMatrix or setFloat4 on this
    // uniform will not be skipped. Array uploads are not counted in uploads().
    u.known = false;
}

} // namespace gr
