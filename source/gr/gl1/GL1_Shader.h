// Base of the shaders of the fixed-function renderer: a fixed set of
// parameters set up by the device's own pipeline instead of a program.
#pragma once

#include "gr/Shader.h"

namespace gr {

class GL1_Shader : public Shader {
public:
    // The texture coordinate scale and offset of the primitive's texture
    // sets, or false when it keeps the identity.
    virtual bool textureTransform(math::float4x4* out) const = 0;
};

} // namespace gr
