/*
 * Creates a 2D GL texture with storage for every mip level. For render-target usage it also
 * creates a frame buffer with a 16-bit depth renderbuffer, and it registers itself with the
 * GL_Context. blt uploads rectangles, converting the format or repacking rows as needed. When the
 * context keeps surface copies, each upload is recorded so restore() can replay it. detach
 * releases the device objects and drops the context, after which the destructor touches neither.
 * Texture binds go through GL_StateCache, and deletions are reported to it.
 */
#include "gr/gl/GL_Texture.h"

#include "gr/gl/GL_Context.h"
#include "gr/gl/GL_StateCache.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"

#include <cmath>
#include <cstring>

namespace gr {

// Gives the format and type pair used by glTexImage2D. Both byte orders of a layout map to the
// same GL format. Any other surface format yields zeros and false.
bool GL_Texture::deviceFormat(SurfaceFormat format, GLenum* f, GLenum* type) {
    switch (format.type()) {
    case SurfaceFormat::SURFACE_R8G8B8:
    case SurfaceFormat::SURFACE_B8G8R8:
        *f = GL_RGB;
        *type = GL_UNSIGNED_BYTE;
        return true;
    case SurfaceFormat::SURFACE_A8R8G8B8:
    case SurfaceFormat::SURFACE_A8B8G8R8:
        *f = GL_RGBA;
        *type = GL_UNSIGNED_BYTE;
        return true;
    case SurfaceFormat::SURFACE_R5G6B5:
        *f = GL_RGB;
        *type = GL_UNSIGNED_SHORT_5_6_5;
        return true;
    case SurfaceFormat::SURFACE_P8:
    case SurfaceFormat::SURFACE_L8:
        *f = GL_LUMINANCE;
        *type = GL_UNSIGNED_BYTE;
        return true;
    case SurfaceFormat::SURFACE_A8L8:
        *f = GL_LUMINANCE_ALPHA;
        *type = GL_UNSIGNED_BYTE;
        return true;
    case SurfaceFormat::SURFACE_R4G4B4A4:
        *f = GL_RGBA;
        *type = GL_UNSIGNED_SHORT_4_4_4_4;
        return true;
    case SurfaceFormat::SURFACE_R5G5B5A1:
        *f = GL_RGBA;
        *type = GL_UNSIGNED_SHORT_5_5_5_1;
        return true;
    default:
        *f = 0;
        *type = 0;
        return false;
    }
}

GL_Texture::GL_Texture(GL_Context* context, int width, int height, int mipLevels, SurfaceFormat format, int usage)
    : m_context(context), m_width(width), m_height(height), m_mipLevels(mipLevels), m_format(format), m_usage(usage) {
    createDevice();
    // Registration happens only after createDevice has returned.
    m_context->addTexture(this);
}

GL_Texture::~GL_Texture() {
    // The context is null after detach, so the destructor of a detached texture does nothing.
    if (m_context) {
        releaseDevice();
        m_context->removeTexture(this);
    }
}

void GL_Texture::detach() {
    releaseDevice();
    m_context = nullptr;
}

void GL_Texture::createDevice() {
    GL_StateCache& cache = GL_StateCache::instance();
    glGenTextures(1, &m_texture);
    // The texture is bound on unit 0 through the cache, so the glTexParameteri and glTexImage2D
    // calls below apply to it.
    cache.bindTexture(0, m_texture);
    // fullChain is floor(log2 of the larger side); for 256x64 it is 8. Mipmapped filtering is
    // chosen only when mipLevels is exactly 8; 7 or 0 give GL_LINEAR.
    int fullChain = static_cast<int>(std::floor(std::log2(double(std::max(1, std::max(m_width, m_height))))));
    m_minFilter = m_mipLevels == fullChain && m_mipLevels > 0 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Levels 0 to mipLevels are used; a negative count is clamped to 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, std::max(0, m_mipLevels));

    GLenum f = 0, type = 0;
    if (!deviceFormat(m_format, &f, &type)) {
        if (m_context->fixedFunction())
            lang::debugPrint("Trying to create texture with undefined color format: %s\n", m_format.toString());
        else
            lang::debugPrint("Trying to create texture with unsupported color format: %s\n", m_format.toString());
    }
    // For an unmapped format no storage is allocated, and the texture has no images.
    if (f != 0) {
        for (int l = 0; l <= m_mipLevels; ++l) {
            // Each level halves the size down to a minimum of 1. For example, 256x64 at level 7 is
            // 2x1, because 64>>7 is 0 and becomes 1.
            int w = std::max(1, m_width >> l), h = std::max(1, m_height >> l);
            glTexImage2D(GL_TEXTURE_2D, l, f, w, h, 0, f, type, nullptr);
        }
    }

    // Bits 3 and 4 of usage select the render-target path.
    if (((m_usage >> 3) & 3) != 0) {
        m_rotateWithScreen = (m_usage & USAGE_NO_SCREEN_ROTATION) == 0;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // This GLEW pointer is null when frame buffer objects are missing. The texture already
        // exists when this throws.
        if (!glGenFramebuffers)
            throw lang::GraphicsException("Render targets are not supported by this driver");
        // A waiting clear belongs to the frame buffer bound now.
        GL_StateCache::instance().finishPendingClear();
        glGenFramebuffers(1, &m_frameBuffer);
        glGenRenderbuffers(1, &m_depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depthBuffer);
        // The depth buffer uses the level-0 size.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, m_width, m_height);
        glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthBuffer);
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status == GL_FRAMEBUFFER_COMPLETE) {
            // A new target shows magenta until something is drawn into it.
            glDisable(GL_SCISSOR_TEST);
            glClearColor(1, 0, 1, 0);
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // The direct calls above bypassed the cache.
            GL_StateCache::instance().invalidateClearAndMasks();
        }
        // Runs on both the complete and the incomplete path, before the throw.
        m_context->rebindRenderTarget();
        if (status != GL_FRAMEBUFFER_COMPLETE)
            throw lang::GraphicsException(lang::Format("Render target is incomplete (status 0x{0,x})", int(status)));
    }
}

void GL_Texture::releaseDevice() {
    // Ids are zeroed below, so a second call deletes nothing.
    if (m_frameBuffer)
        glDeleteFramebuffers(1, &m_frameBuffer);
    if (m_depthBuffer)
        glDeleteRenderbuffers(1, &m_depthBuffer);
    if (m_texture) {
        // The cache forgets the id before deletion, so a new texture given the same id is not
        // skipped as already bound.
        GL_StateCache::instance().forgetTexture(m_texture);
        glDeleteTextures(1, &m_texture);
    }
    m_texture = m_frameBuffer = m_depthBuffer = 0;
}

void GL_Texture::blt(int x, int y, const void* bits, int pitch, int level, int width, int height,
                     SurfaceFormat srcFormat, const void* palette, SurfaceFormat paletteFormat) {
    // Invalid arguments or a detached texture return silently; a rectangle outside the level
    // throws instead.
    if (!m_context || !bits || width <= 0 || height <= 0 || level < 0 || level > m_mipLevels)
        return;
    int levelWidth = std::max(1, m_width >> level), levelHeight = std::max(1, m_height >> level);
    // For example, a 64x64 texture at level 2 is 16x16, so an 8x8 upload at 10,10 reaches 18 and
    // throws.
    if (x < 0 || y < 0 || x + width > levelWidth || y + height > levelHeight)
        throw lang::GraphicsException(
            lang::Format("Upload of {0}x{1} at {2},{3} outside the texture", width, height, x, y));
    // m_restoring is set by restore(), so replayed uploads are not recorded again and m_copies
    // does not grow.
    if (m_context->keepSurfaceCopies() && !m_restoring) {
        lang::Ptr<ShadowingSurfaceData> copy = new ShadowingSurfaceData();
        copy->x = x;
        copy->y = y;
        copy->width = width;
        copy->height = height;
        copy->level = level;
        copy->pitch = pitch;
        copy->format = srcFormat;
        copy->paletteFormat = paletteFormat;
        const uint8_t* src = static_cast<const uint8_t*>(bits);
        // Copies pitch times (rows - 1) plus one row's bytes, because the last row needs no
        // padding. With pitch 32, 4 rows and a row of 30 bytes, that is 32*3+30 = 126.
        copy->bits.assign(
            src, src + size_t(srcFormat.getDataSize(width, height) > 0
                                  ? (int64_t(pitch) * (srcFormat.getRows(height) - 1) + srcFormat.getPitch(width))
                                  : 0));
        if (palette)
            copy->palette.assign(static_cast<const uint8_t*>(palette), static_cast<const uint8_t*>(palette) + 256 * 4);
        m_copies.add(copy);
    }
    GLenum f = 0, type = 0;
    GL_StateCache::instance().bindTexture(0, m_texture);
    if (deviceFormat(m_format, &f, &type)) {
        const void* pixels = bits;
        std::vector<uint8_t> converted;
        // When formats differ, the rect is converted into a tightly packed buffer. With the same
        // format but padded rows, it is repacked row by row. Otherwise bits is uploaded as given.
        if (!(srcFormat == m_format)) {
            int dstPitch = m_format.getPitch(width);
            converted.resize(size_t(m_format.getDataSize(width, height)));
            m_format.copyRect(converted.data(), dstPitch, srcFormat, bits, pitch, width, height, palette,
                              paletteFormat);
            pixels = converted.data();
        } else if (pitch != m_format.getPitch(width)) {
            converted.resize(size_t(m_format.getDataSize(width, height)));
            int rowBytes = m_format.getPitch(width);
            for (int r = 0; r < height; ++r)
                std::memcpy(converted.data() + size_t(r) * rowBytes,
                            static_cast<const uint8_t*>(bits) + size_t(r) * pitch, rowBytes);
            pixels = converted.data();
        }
        // An alignment of 1 matches the tightly packed rows, where the GL default is 4. It is set
        // on every upload and not restored.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, f, type, pixels);
    }
    // Runs after every upload, even when the format is unmapped and nothing was uploaded.
    glFlush();
}

void GL_Texture::restore() {
    m_restoring = true;
    // Replays in recorded order, so overlapping uploads end as they first did.
    for (const lang::Ptr<ShadowingSurfaceData>& c : m_copies)
        blt(c->x, c->y, c->bits.data(), c->pitch, c->level, c->width, c->height, c->format,
            c->palette.empty() ? nullptr : c->palette.data(), c->paletteFormat);
    m_restoring = false;
}

} // namespace gr
