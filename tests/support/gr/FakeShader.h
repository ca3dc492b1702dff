// A shader without a device, for tests of the device-independent code.
#pragma once

#include "gr/Shader.h"

namespace gr_test {

// A shader that draws nothing; it answers the sorting questions.
class FakeShader : public gr::Shader {
public:
    // The sort mode is the only state that changes: setSortMode stores it and clone copies it,
    // while the name stays an empty string.
    explicit FakeShader(SortMode mode = SORT_NONE) : m_mode(mode) {}
    // The clone keeps the sort mode but not camera or world.
    lang::Ptr<Shader> clone() const override { return new FakeShader(m_mode); }
    void setTechnique(const char*) override {}
    // No technique is reported, yet isTechniqueSelected answers true, so a check for a selected
    // technique passes without one being chosen.
    bool hasTechnique(const char*) const override { return false; }
    void setTexture(const char*, gr::Texture*) override {}
    void setMatrix(const char*, const math::float4x4&) override {}
    void setMatrixArray(gr::ShaderParam, const math::float4x4* const*, int) override {}
    void setVector(const char*, const float[4]) override {}
    void setFloat(const char*, float) override {}
    gr::Texture* getTexture(const char*) const override { return nullptr; }
    void getMatrix(math::float4x4*, const char*) const override {}
    void getVector(float[4], const char*) const override {}
    float getFloat(const char*) const override { return 0; }
    // begin reports 0 passes, so a loop over passes draws nothing.
    int begin() override { return 0; }
    void beginPass(int) override {}
    void endPass() override {}
    void end() override {}
    void setName(const lang::String&) override {}
    void setSortMode(SortMode mode) override { m_mode = mode; }
    int priority() const override { return 0; }
    SortMode sortMode() const override { return m_mode; }
    bool isTechniqueSelected() const override { return true; }
    const lang::String& name() const override { return m_name; }
    const float* lastCameraPosition() const override { return camera; }
    const math::float4x4& lastWorldTransform() const override { return world; }
    int boneTransformCount() const override { return 0; }
    // Every bone index returns the world matrix, though boneTransformCount is 0.
    const math::float4x4& boneTransform(int) const override { return world; }

    // Public so a test can set the camera position and world transform that the shader reports as
    // last used.
    float camera[4] = {0, 0, 0, 0};
    math::float4x4 world = math::float4x4::identity();

private:
    SortMode m_mode;
    lang::String m_name;
};

} // namespace gr_test
