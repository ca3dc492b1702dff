// The shader templates of the fixed-function renderer. One class serves all
// of them: a template is its flags and blend factors (the shared record), a
// shader handed out is a clone with its own parameter values.
#pragma once

#include "gr/Texture.h"
#include "gr/gl1/GL1_Shader.h"

#include <GL/glew.h>

namespace gr {

class GL1_Context;

class GL1_Shader_Default : public GL1_Shader {
public:
    // Template flags.
    enum Flags {
        COLOUR_MATERIAL = 0x1000,
        LIGHTING = 0x2000,
        TEXTURED = 0x4000,
        NO_DEPTH = 0x8000,
        NO_CULLING = 0x10000
    };

    // What a template and its clones share.
    struct Shared : lang::Object {
        GL1_Context* context = nullptr;
        int flags = 0;
        GLenum blendSrc = GL_ONE;
        GLenum blendDst = GL_ZERO;
    };

    GL1_Shader_Default(GL1_Context* context, const lang::String& name, int flags, GLenum blendSrc, GLenum blendDst);

    lang::Ptr<Shader> clone() const override;
    // One technique with one pass, whatever it is called.
    void setTechnique(const char*) override {}
    bool hasTechnique(const char*) const override { return true; }
    // "BASEMAP", "BASEMAP1".
    void setTexture(const char* name, Texture* texture) override;
    // "WORLDTM"; the projection comes from the context.
    void setMatrix(const char* name, const math::float4x4& value) override;
    void setMatrixArray(ShaderParam, const math::float4x4* const*, int) override {}
    // "AMBIENTC", "DIFFUSEC", "SPECULARC", "LIGHTP0", "SCALEBIAS".
    void setVector(const char* name, const float value[4]) override;
    // "LINE_WIDTH", and "ALPHA_FACTOR", which scales the alpha of the colour
    // every pass draws with (2D fades).
    void setFloat(const char* name, float value) override;
    Texture* getTexture(const char* name) const override;
    void getMatrix(math::float4x4* out, const char* name) const override;
    void getVector(float out[4], const char* name) const override;
    float getFloat(const char* name) const override;
    // Flushes the context's 2D batch; one pass.
    int begin() override;
    void beginPass(int pass) override;
    void endPass() override {}
    void end() override {}
    void setName(const lang::String& name) override { m_name = name; }
    void setSortMode(SortMode mode) override { m_sortMode = mode; }
    int priority() const override { return 0; }
    SortMode sortMode() const override { return m_sortMode; }
    bool isTechniqueSelected() const override { return true; }
    const lang::String& name() const override { return m_name; }
    const float* lastCameraPosition() const override { return m_camera; }
    const math::float4x4& lastWorldTransform() const override { return m_world; }
    int boneTransformCount() const override { return 0; }
    const math::float4x4& boneTransform(int) const override { return m_world; }
    bool textureTransform(math::float4x4* out) const override;

    int flags() const { return m_shared->flags; }
    GLenum blendSource() const { return m_shared->blendSrc; }
    GLenum blendDestination() const { return m_shared->blendDst; }
    // The current colour while colour material is on (default white).
    void setColour(const float rgba[4]);

private:
    lang::Ptr<Shared> m_shared;
    lang::Ptr<Texture> m_baseMap;
    lang::Ptr<Texture> m_baseMap1;
    float m_colour[4] = {1, 1, 1, 1};
    float m_ambient[4] = {0, 0, 0, 1};
    float m_diffuse[4] = {1, 1, 1, 1};
    float m_specular[4] = {0, 0, 0, 1};
    float m_lightPosition[4] = {0, 0, 1, 0};
    float m_scaleBias[4] = {1, 0, 0, 0};
    float m_lineWidth = 1;
    float m_alphaFactor = 1;
    math::float4x4 m_world = math::float4x4::identity();
    float m_camera[4] = {0, 0, 0, 1};
    SortMode m_sortMode = SORT_NONE;
    lang::String m_name;

    void applyState() const;
    void applyLighting(const math::float4x4& view) const;
    void applyTextures() const;
};

} // namespace gr
