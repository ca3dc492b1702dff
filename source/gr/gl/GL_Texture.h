// A texture object of the OpenGL 2.0 renderer; render targets also own a
// frame buffer with a depth buffer.
#pragma once

#include "gr/Texture.h"
#include "lang/Array.h"

#include <GL/glew.h>

#include <cstdint>
#include <vector>

namespace gr {

class GL_Context;

// One upload kept in system memory so that a lost device can be refilled.
class ShadowingSurfaceData : public lang::Object {
public:
    int x = 0, y = 0, width = 0, height = 0, level = 0, pitch = 0;
    SurfaceFormat format;
    SurfaceFormat paletteFormat;
    std::vector<uint8_t> palette;
    std::vector<uint8_t> bits;
};

class GL_Texture : public Texture {
public:
    // format is the stored format (already chosen by the context).
    GL_Texture(GL_Context* context, int width, int height, int mipLevels, SurfaceFormat format, int usage);
    ~GL_Texture() override;

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    void format(SurfaceFormat* out) const override { *out = m_format; }
    void blt(int x, int y, const void* bits, int pitch, int level, int width, int height, SurfaceFormat srcFormat,
             const void* palette, SurfaceFormat paletteFormat) override;
    const lang::String& name() const override { return m_name; }
    void setName(const lang::String& name) override { m_name = name; }
    bool rotatesWithScreen() const override { return m_rotateWithScreen; }

    GLuint textureObject() const { return m_texture; }
    GLuint frameBuffer() const { return m_frameBuffer; }
    bool isRenderTarget() const { return m_frameBuffer != 0; }
    int mipLevels() const { return m_mipLevels; }
    GLint minFilter() const { return m_minFilter; }

    // Creates the device objects (also after a loss).
    void createDevice();
    void releaseDevice();
    // Replays the kept uploads after createDevice.
    void restore();
    // The context is going away: release the device objects and forget it.
    void detach();

    // Device format and type of a stored format; false when it has none.
    static bool deviceFormat(SurfaceFormat format, GLenum* deviceFormat, GLenum* type);

private:
    GL_Context* m_context;
    int m_width;
    int m_height;
    int m_mipLevels;
    SurfaceFormat m_format;
    int m_usage;
    GLuint m_texture = 0;
    GLuint m_frameBuffer = 0;
    GLuint m_depthBuffer = 0;
    GLint m_minFilter = GL_LINEAR;
    lang::String m_name;
    bool m_rotateWithScreen = true;
    bool m_restoring = false;
    lang::Array<lang::Ptr<ShadowingSurfaceData>> m_copies;
};

} // namespace gr
