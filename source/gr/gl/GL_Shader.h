// An effect of the OpenGL 2.0 renderer: techniques of passes read from an
// effect file, and the parameter values the passes upload.
#pragma once

#include "gr/Shader.h"
#include "gr/Texture.h"
#include "gr/gl/GL_Pass.h"
#include "lang/Array.h"

#include <vector>

namespace gr {

class Context;

// Implements Shader for the OpenGL 2.0 renderer. It keeps a list of techniques, an index into that
// list, and one list of named records for each kind of parameter value.
class GL_Shader : public Shader {
public:
    // Does not load; see load().
    GL_Shader(Context* context, const lang::String& name, const lang::String& effectPath, int flags);
    ~GL_Shader() override;

    // Reads the effect file into techniques and properties and selects
    // technique 0. Throws GraphicsException "Error in effect: {0}\n\n{1}".
    void load();
    // Forgets the technique selection and loads again.
    void reload();

    lang::Ptr<Shader> clone() const override;
    void setTechnique(const char* name) override;
    bool hasTechnique(const char* name) const override;
    using Shader::setFloat;
    using Shader::setMatrix;
    using Shader::setTexture;
    using Shader::setVector;
    void setTexture(const char* name, Texture* texture) override;
    void setMatrix(const char* name, const math::float4x4& value) override;
    void setMatrixArray(ShaderParam param, const math::float4x4* const* matrices, int count) override;
    void setVector(const char* name, const float value[4]) override;
    void setFloat(const char* name, float value) override;
    Texture* getTexture(const char* name) const override;
    void getMatrix(math::float4x4* out, const char* name) const override;
    void getVector(float out[4], const char* name) const override;
    float getFloat(const char* name) const override;
    int begin() override;
    void beginPass(int pass) override;
    void endPass() override;
    // end() issues no device work in this renderer.
    void end() override {}
    void setName(const lang::String& name) override { m_name = name; }
    void setSortMode(SortMode mode) override { m_sortMode = mode; }
    int priority() const override { return m_priority; }
    SortMode sortMode() const override { return m_sortMode; }
    bool isTechniqueSelected() const override { return m_techniqueSelected; }
    const lang::String& name() const override { return m_name; }
    const float* lastCameraPosition() const override;
    const math::float4x4& lastWorldTransform() const override;
    int boneTransformCount() const override;
    const math::float4x4& boneTransform(int index) const override;

    // Used by the effect parser.
    void setPriority(int priority) { m_priority = priority; }
    // Returns a mutable reference, so the parser can add techniques to the array in place.
    lang::Array<lang::Ptr<GL_Technique>>& techniques() { return m_techniques; }
    const lang::String& effectPath() const { return m_path; }
    int flags() const { return m_flags; }
    // Index of the current technique, 255 when none.
    int currentTechnique() const { return m_technique; }
    GL_Technique* technique() const;

private:
    // Each parameter kind is stored as an array of name/value records rather than as one map keyed
    // by name.
    struct FloatParam {
        lang::String name;
        float value;
    };
    struct VectorParam {
        lang::String name;
        float value[4];
    };
    struct MatrixParam {
        lang::String name;
        math::float4x4 value;
    };
    struct MatrixArrayParam {
        lang::String name;
        // A vector, so each matrix-array parameter can hold its own number of matrices.
        std::vector<math::float4x4> value;
    };
    struct TextureParam {
        lang::String name;
        // Held through lang::Ptr, while the Texture* setters and getters take and return raw
        // pointers.
        lang::Ptr<Texture> value;
    };

    // Raw pointer taken from the constructor.
    Context* m_context;
    lang::String m_name;
    lang::String m_path;
    int m_flags;
    lang::Array<lang::Ptr<GL_Technique>> m_techniques;
    // The value 255, together with m_techniqueSelected being false, is the state before any
    // technique has been chosen.
    int m_technique = 255;
    bool m_techniqueSelected = false;
    int m_priority = 0;
    // Stays SORT_NONE until setSortMode is called.
    SortMode m_sortMode = SORT_NONE;
    // Each array has its own list, so the same name may appear in several of them.
    lang::Array<FloatParam> m_floats;
    lang::Array<VectorParam> m_vectors;
    lang::Array<MatrixParam> m_matrices;
    lang::Array<MatrixArrayParam> m_matrixArrays;
    lang::Array<TextureParam> m_textures;
};

} // namespace gr
