// The fixed-function state of one GL1_Context: switches, texture stages,
// the current colour and the device matrices. A request for the value the
// device already has costs no call.
#pragma once

#include "lang/math/float4x4.h"

#include <GL/glew.h>

namespace gr {

class GL1_StateCache {
public:
    // The device matrices; the texture matrices follow per unit.
    enum Matrix { MATRIX_PROJECTION = 0, MATRIX_MODELVIEW, MATRIX_TEXTURE0, MATRIX_COUNT = MATRIX_TEXTURE0 + 4 };
    // How a texture stage combines its texel with the previous stage.
    enum Combine {
        COMBINE_MODULATE = 0,
        // Colour from the previous stage, alpha multiplied by the texel's.
        COMBINE_KEEP_COLOUR,
        COMBINE_COUNT
    };
    static constexpr int TEXTURE_UNITS = 4;

    GL1_StateCache();

    // Forgets everything; the next request of each state issues its call.
    void invalidate();

    // One of the switches below; other caps are ignored.
    void setEnabled(GLenum cap, bool on);
    // Texturing of the unit (made active) on or off.
    void setTexturing(int unit, bool on);
    void setCombine(int unit, Combine combine);
    // Row-major matrix, loaded transposed. Texture matrices of units the
    // device lacks are skipped.
    void loadMatrix(int which, const math::float4x4& m);

    // Texture units the device has, at most TEXTURE_UNITS.
    int textureUnits() const { return m_units; }
    // Device calls issued since the last reset.
    int deviceCalls() const { return m_calls; }
    void resetCounters() { m_calls = 0; }

private:
    static constexpr int SWITCHES = 5;
    int m_switches[SWITCHES];
    int m_texturing[TEXTURE_UNITS];
    int m_combine[TEXTURE_UNITS];
    math::float4x4 m_matrices[MATRIX_COUNT];
    bool m_matrixKnown[MATRIX_COUNT];
    int m_matrixMode = -1;
    int m_units = 2;
    int m_calls = 0;

    void selectMatrix(int which);
};

} // namespace gr
