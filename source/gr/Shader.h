// An effect: named techniques with passes, and the parameter values it draws with.
#pragma once

#include "gr/ContextObject.h"
#include "gr/RenderTypes.h"
#include "lang/String.h"
#include "lang/math/float4x4.h"

namespace gr {

class Texture;

class Shader : public ContextObject {
public:
    enum SortMode { SORT_NONE = 0, SORT_BACKTOFRONT, SORT_FRONTTOBACK, SORT_INSIDEOUT, SORT_OUTSIDEIN };

    // A new shader sharing the effect, with its own copy of the parameter values.
    virtual lang::Ptr<Shader> clone() const = 0;
    // Null or empty selects "Default". An unknown name leaves no technique
    // current, so begin() reports no passes.
    virtual void setTechnique(const char* name) = 0;
    virtual bool hasTechnique(const char* name) const = 0;
    virtual void setTexture(const char* name, Texture* texture) = 0;
    void setTexture(ShaderParam param, Texture* texture) { setTexture(toString(param), texture); }
    virtual void setMatrix(const char* name, const math::float4x4& value) = 0;
    void setMatrix(ShaderParam param, const math::float4x4& value) { setMatrix(toString(param), value); }
    virtual void setMatrixArray(ShaderParam param, const math::float4x4* const* matrices, int count) = 0;
    virtual void setVector(const char* name, const float value[4]) = 0;
    void setVector(ShaderParam param, const float value[4]) { setVector(toString(param), value); }
    virtual void setFloat(const char* name, float value) = 0;
    void setFloat(ShaderParam param, float value) { setFloat(toString(param), value); }
    // Unknown names give null, zeros or 0.
    virtual Texture* getTexture(const char* name) const = 0;
    virtual void getMatrix(math::float4x4* out, const char* name) const = 0;
    virtual void getVector(float out[4], const char* name) const = 0;
    virtual float getFloat(const char* name) const = 0;
    // Pass count of the current technique (0 when none); flushes the
    // context's 2D batch first.
    virtual int begin() = 0;
    // Applies the pass's render state, program and parameter values.
    virtual void beginPass(int pass) = 0;
    virtual void endPass() = 0;
    virtual void end() = 0;
    virtual void setName(const lang::String& name) = 0;
    virtual void setSortMode(SortMode mode) = 0;
    virtual int priority() const = 0;
    virtual SortMode sortMode() const = 0;
    virtual bool isTechniqueSelected() const = 0;
    virtual const lang::String& name() const = 0;

    // The last values a sorted shader was given, for triangle sorting.
    virtual const float* lastCameraPosition() const = 0;
    virtual const math::float4x4& lastWorldTransform() const = 0;
    // Count of last bone matrices (0 when none); matrix i by boneTransform(i).
    virtual int boneTransformCount() const = 0;
    virtual const math::float4x4& boneTransform(int index) const = 0;
};

} // namespace gr
