// The "gl1" renderer: the OpenGL 2.0 context's textures, images, 2D batch,
// caches and primitives drawn with the fixed-function pipeline of OpenGL
// 1.3. In place of effect files it offers a fixed set of shader templates.
#pragma once

#include "gr/gl/GL_Context.h"
#include "gr/gl1/GL1_StateCache.h"

#include <vector>

struct SDL_Window;

namespace gr {

class GL1_Shader_Default;

class GL1_Context : public GL_Context {
public:
    // orientation is in quarter turns. Throws GraphicsException when the
    // driver cannot give OpenGL 1.3. The context has no templates yet.
    GL1_Context(SDL_Window* window, int orientation);
    ~GL1_Context() override;

    lang::Ptr<Primitive> createPrimitive(PrimitiveType type, const VertexFormat& format, int maxVertices,
                                         int maxIndices, int usage) override;
    RendererType rendererType() const override { return RENDERER_GL1; }
    // The file name part of name picks the template; every call returns a
    // fresh clone of it. Nothing is cached: a cached clone would carry the
    // textures and values its first holder set into every later clone.
    lang::Ptr<Shader> createShader(const lang::String& name, int flags = 0) override;
    // Templates are not read from files.
    void reloadShaders() override {}

    void addTemplate(GL1_Shader_Default* shader);
    const lang::Array<lang::Ptr<GL1_Shader_Default>>& templates() const { return m_templates; }
    GL1_StateCache& fixedState() { return m_fixed; }

private:
    GL1_StateCache m_fixed;
    lang::Array<lang::Ptr<GL1_Shader_Default>> m_templates;
    std::vector<uint8_t> m_colours;

    void drawBatch(Batch2D& batch) override;
    const uint8_t* fadedColours(const Batch2D& batch);
    // The vertices [first, first + count) of the batch in a pooled primitive.
    Primitive* batchPart(const Batch2D& batch, const uint8_t* colours, int first, int count);
};

// Throws GraphicsException "OpenGL 1.3 is not supported" unless the text
// (as GL_VERSION gives it: "major.minor[.release] [vendor text]") names
// OpenGL 1.3 or later.
void GL1_requireVersion(const char* version);

// Builds a GL1_Context on the window with the configured orientation and
// gives it the standard templates.
lang::Ptr<Context> GL1_createContext(SDL_Window* window, int orientation);

} // namespace gr
