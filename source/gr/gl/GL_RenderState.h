// The fixed render states of an effect pass, and applying them through the
// device state cache.
#pragma once

#include <GL/glew.h>

#include <cstdint>

namespace gr {

struct GL_RenderState {
    uint8_t culling = 1;
    uint16_t cullFace = GL_BACK;
    uint8_t depthTest = 1;
    uint8_t depthWrite = 1;
    uint16_t depthFunc = GL_LESS;
    uint8_t blending = 0;
    uint16_t blendEquation = GL_FUNC_ADD;
    uint16_t blendSrc = GL_ONE;
    uint16_t blendDst = GL_ZERO;
    uint32_t program = 0;

    // Sets the field named by key from its effect-file value. Throws
    // GraphicsException "Unsupported key "{0}"" or "Unsupported value "{0}"".
    void set(const char* key, const char* value);

    // Applies every field that differs from the device state cache.
    void apply() const;
};

} // namespace gr
