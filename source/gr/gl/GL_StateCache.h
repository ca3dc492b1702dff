// The process-wide shadow of OpenGL state: every state change of the renderer
// goes through it, and a request for the value already set costs no call.
#pragma once

#include <GL/glew.h>

#include <cstdint>

namespace gr {

class GL_Shader_Platform;

class GL_StateCache {
public:
    static constexpr int TEXTURE_UNITS = 8;

    static GL_StateCache& instance();

    // Forgets everything; the next request of each state issues its call.
    void invalidate();
    // After direct clears: clear colour, depth mask and scissor enable unknown.
    void invalidateClearAndMasks();

    // Depth and stencil clears wait until something can see their result: a
    // 2D game asks for them every frame but draws with neither, and each
    // costs the rasteriser a pass over the frame buffer. The clear is kept
    // with the scissor rectangle of the moment (it must be on and known, else
    // the clear happens now) and is done before depth testing or writing is
    // turned on, before another frame buffer is bound, or on request. Nothing
    // the renderers draw uses stencil. bits: GL_DEPTH_BUFFER_BIT and
    // GL_STENCIL_BUFFER_BIT.
    void clearDepthStencil(GLbitfield bits);
    void finishPendingClear();
    GLbitfield pendingClear() const { return m_pendingClear; }

    void setCulling(bool on);
    void setCullFace(GLenum face);
    void setDepthTest(bool on);
    void setDepthMask(bool on);
    void setDepthFunc(GLenum func);
    void setBlending(bool on);
    void setBlendEquation(GLenum equation);
    void setBlendFunc(GLenum src, GLenum dst);
    void useProgram(GLuint program);
    void activeTexture(int unit);
    // Binds a 2D texture on the unit (made active).
    void bindTexture(int unit, GLuint texture);
    // A deleted texture or program must not stay cached as bound.
    void forgetTexture(GLuint texture);
    void forgetProgram(GLuint program);
    // Device rectangles: x, y from the bottom left, width, height.
    void setViewport(const int rect[4]);
    // Enables scissor testing and sets the rectangle.
    void setScissor(const int rect[4]);
    void setClearColor(const float rgba[4]);
    void setLineWidth(float width);
    void setFrontFace(GLenum mode);

    // The program of the pass being drawn; primitives read its attribute locations.
    void setCurrentPass(GL_Shader_Platform* program) { m_pass = program; }
    GL_Shader_Platform* currentPass() const { return m_pass; }

    // Device calls issued since the last reset; tests and statistics read it.
    int deviceCalls() const { return m_calls; }
    int viewportCalls() const { return m_viewportCalls; }
    void resetCounters() {
        m_calls = 0;
        m_viewportCalls = 0;
    }

    GLuint boundTexture(int unit) const { return unit >= 0 && unit < TEXTURE_UNITS ? m_textures[unit] : 0; }
    GLuint program() const { return m_program; }

private:
    GL_StateCache() { invalidate(); }

    // -1 means unknown.
    int m_culling, m_cullFace, m_depthTest, m_depthMask, m_depthFunc;
    int m_blending, m_blendEquation, m_blendSrc, m_blendDst;
    GLuint m_program;
    bool m_programKnown;
    int m_activeUnit;
    GLuint m_textures[TEXTURE_UNITS];
    bool m_textureKnown[TEXTURE_UNITS];
    int m_viewport[4];
    bool m_viewportKnown;
    int m_scissor[4];
    bool m_scissorKnown;
    int m_scissorEnabled;
    float m_clearColor[4];
    bool m_clearColorKnown;
    float m_lineWidth;
    int m_frontFace;
    GLbitfield m_pendingClear = 0;
    int m_pendingScissor[4] = {};
    GL_Shader_Platform* m_pass = nullptr;
    int m_calls = 0;
    int m_viewportCalls = 0;
};

} // namespace gr
