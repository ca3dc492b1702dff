// One linked GLSL program with its attribute locations and uniform caches.
#pragma once

#include "formats/VertexFormat.h"
#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"

#include <GL/glew.h>

namespace gr {

class GL_Shader_Platform : public lang::Object {
public:
    GL_Shader_Platform();
    ~GL_Shader_Platform() override;

    GL_Shader_Platform(const GL_Shader_Platform&) = delete;
    GL_Shader_Platform& operator=(const GL_Shader_Platform&) = delete;

    // Throws GraphicsException "Failed to compile vertex shader: {0}\n\n{1}"
    // (or "fragment") with the file name and the compiler log.
    void compileVertex(const lang::String& file, const lang::String& source);
    void compileFragment(const lang::String& file, const lang::String& source);
    bool hasVertex() const { return m_vertex != 0; }
    bool hasFragment() const { return m_fragment != 0; }
    // Links, validates and reads the attribute and uniform tables. Throws
    // "Failed to link shader!\n\n{0}" with the link log.
    void link();

    GLuint program() const { return m_program; }
    // -1 when the program does not read that data type.
    int attributeLocation(VertexDataType type) const { return m_attributes[type]; }
    // Index into the uniform table, -1 when the program has no such uniform.
    int findUniform(const char* name) const;
    int uniformCount() const { return m_uniforms.size(); }

    // Cached uploads: the device call happens only when the value changes.
    // The program must be current.
    void setFloat(int uniform, float value);
    void setFloat4(int uniform, const float value[4]);
    // Row-major matrix.
    void setMatrix(int uniform, const float value[16]);
    void setSampler(int uniform, int unit);
    // Uploaded every time.
    void setMatrixArray(int uniform, const float* matrices, int count);

    // Uniform uploads issued (cache misses) since creation.
    int uploads() const { return m_uploads; }

private:
    struct Uniform {
        lang::String name; // without a "[...]" suffix
        GLint location = -1;
        GLenum type = 0;
        GLint size = 0;
        bool known = false;
        float value[16] = {};
        int unit = -1;
    };

    GLuint m_program = 0;
    GLuint m_vertex = 0;
    GLuint m_fragment = 0;
    int m_attributes[DT_SIZE];
    lang::Array<Uniform> m_uniforms;
    int m_uploads = 0;

    GLuint compile(GLenum kind, const char* what, const lang::String& file, const lang::String& source);
    void releaseObjects();
};

} // namespace gr
