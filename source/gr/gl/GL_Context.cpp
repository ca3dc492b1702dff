/*
 * Implements the OpenGL 2 rendering context on top of GL_Device. The constructor makes the device
 * current, checks the variant's version requirement and sets the first size, orientation and
 * render state. Factory methods create textures, images, palettes, primitives and shaders and
 * update the render statistics. GL_Texture objects register themselves in m_textures, so the
 * context can release and restore their device objects. 2D calls queue geometry into m_batch,
 * which calls back drawBatch; clear, present, readPixels and shader reloads flush that queue
 * first. GL state goes through the process-wide GL_StateCache.
 */
#include "gr/gl/GL_Context.h"

#include "gr/gl/GL_Image.h"
#include "gr/gl/GL_Palette.h"
#include "gr/gl/GL_Primitive.h"
#include "gr/gl/GL_RenderState.h"
#include "gr/gl/GL_Shader.h"
#include "gr/gl/GL_Shader_Platform.h"
#include "gr/gl/GL_StateCache.h"
#include "gr/gl/GL_Texture.h"
#include "img/ImageReader.h"
#include "io/FileFormat.h"
#include "io/FileInputStream.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace gr {

namespace {

// Indexed by StandardShader, so the order must follow that enum: vertex colour, vertex colour with
// alpha, sprite, sprite with alpha.
const char* const STANDARD_NAMES[GL_Context::SHADER_STANDARD_COUNT] = {"2d-vertexcolor", "2d-vertexcolor-alpha",
                                                                       "2d-sprite", "2d-sprite-alpha"};

// glGetString may return null, and the empty string keeps the callers' splitting and printing
// valid.
const char* glText(GLenum name) {
    const char* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "";
}

// The format a texture keeps on the device for a requested one.
SurfaceFormat storedFormat(SurfaceFormat asked) {
    // createTexture writes the returned format back to its caller, so data must be uploaded in
    // this format, not in the one asked for.
    switch (asked.type()) {
    case SurfaceFormat::SURFACE_R8G8B8:
        return SurfaceFormat::SURFACE_B8G8R8;
    case SurfaceFormat::SURFACE_A8R8G8B8:
    case SurfaceFormat::SURFACE_P8:
    // Block formats have no device format here; they are decoded on upload.
    case SurfaceFormat::SURFACE_DXT1:
    case SurfaceFormat::SURFACE_DXT3:
    case SurfaceFormat::SURFACE_DXT5:
    case SurfaceFormat::SURFACE_ETC1_RGB_4BPP:
        return SurfaceFormat::SURFACE_A8B8G8R8;
    default:
        return asked;
    }
}

// Runs after the device is current, since the GLEW flags and glGetString need a context.
void requireOpenGL2() {
    if (!GLEW_VERSION_2_0)
        throw lang::GraphicsException("OpenGL 2.0 is not supported");
    // The version string starts with "major.minor", and atoi reads only leading digits, so any
    // text after the minor number is ignored. For "1.10" major is 1 and minor is 10, which is
    // under 20, so it throws. With fewer than two parts no GLSL check is made.
    lang::Array<lang::String> parts = lang::String(glText(GL_SHADING_LANGUAGE_VERSION)).split('.');
    if (parts.size() >= 2) {
        int major = std::atoi(parts[0].c_str()), minor = std::atoi(parts[1].c_str());
        if (major < 1 || (major == 1 && minor < 20))
            throw lang::GraphicsException("GLSL 1.20 is not supported");
    }
}

// The default variant: the driver's default profile, the OpenGL 2.0 check, the standard shader
// names above, and the programmable rather than fixed-function path.
const GL_Context::Variant PROGRAMMABLE = {GL_Device::PROFILE_DEFAULT, requireOpenGL2, STANDARD_NAMES, false};

} // namespace

GL_Context::GL_Context(SDL_Window* window) : GL_Context(window, PROGRAMMABLE) {}

// m_device is built in the initializer list, so the GL context exists and is current before
// requireDevice and every GL call in the body; m_batch gets this context as its sink.
GL_Context::GL_Context(SDL_Window* window, const Variant& variant)
    : m_variant(variant), m_device(window, variant.profile), m_batch(this) {
    variant.requireDevice();
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);

    int w = 0, h = 0;
    m_device.drawableSize(&w, &h);
    // Both the render size and the display size start at the drawable's pixel size.
    setSize(w, h);
    setDisplaySize(w, h);
    setOrientation(0);
    // The front face and the default render state go into the cache that the device constructor
    // invalidated, so from here the cache and GL agree.
    GL_StateCache::instance().setFrontFace(GL_CW);
    GL_RenderState().apply();
}

GL_Context::~GL_Context() {
    // The device goes after this body, so the GL objects still have their context.
    releaseAll();
}

void GL_Context::releaseAll() {
    // Everything below still needs the GL context, so it goes first.
    for (lang::Ptr<Shader>& s : m_standard)
        s = nullptr;
    setRenderTarget(nullptr);
    releaseShaders();
    for (GL_Texture* t : m_textures)
        t->detach();
    // Emptied after detaching, so a texture destroyed later finds nothing in removeTexture, and
    // releaseContext and resumeContext see no stale pointers.
    m_textures.clear();
}

lang::Ptr<Context> GL_createContext(SDL_Window* window) { return new GL_Context(window); }

// Linear search that removes only the first matching entry; a pointer that is not registered is
// ignored.
void GL_Context::removeTexture(GL_Texture* texture) {
    for (int i = 0; i < m_textures.size(); ++i) {
        if (m_textures[i] == texture) {
            m_textures.remove(i);
            return;
        }
    }
}

// load() runs here, so the shader's loading errors come out of this call rather than out of later
// use.
lang::Ptr<Shader> GL_Context::loadShader(const lang::String& name, const lang::String& path, int flags) {
    lang::Ptr<GL_Shader> shader = new GL_Shader(this, name, path, flags);
    shader->load();
    return shader;
}

// Created lazily through createShader from shaderPath() plus the variant's name and kept in
// m_standard, so later calls return the same object. which must be below SHADER_STANDARD_COUNT,
// because it indexes the arrays unchecked.
Shader* GL_Context::standardShader(StandardShader which) {
    if (!m_standard[which])
        m_standard[which] = createShader(shaderPath() + m_variant.standardNames[which]);
    return m_standard[which].get();
}

lang::Ptr<Palette> GL_Context::createPalette(int entries) { return new GL_Palette(entries); }

lang::Ptr<Texture> GL_Context::createTexture(int width, int height, int mipLevels, SurfaceFormat* format, Palette*,
                                             int usage) {
    // The stored format is written back before the size checks, so *format holds it even when an
    // exception follows. The palette argument is not used.
    SurfaceFormat stored = storedFormat(*format);
    *format = stored;
    // Oversize is checked before non-positive sizes. m_maxTextureSize comes from
    // GL_MAX_TEXTURE_SIZE unless setMaxTextureSize changed it.
    if (width > m_maxTextureSize || height > m_maxTextureSize)
        throw lang::GraphicsException(lang::Format("Texture is too large: {0}x{1}, maximum supported size: {2}x{3}",
                                                   width, height, m_maxTextureSize, m_maxTextureSize));
    if (width <= 0 || height <= 0)
        throw lang::GraphicsException(lang::Format("Invalid texture size: {0}x{1}", width, height));
    // A negative mip count becomes 0.
    lang::Ptr<GL_Texture> texture = new GL_Texture(this, width, height, std::max(0, mipLevels), stored, usage);
    // Only the base level is counted here; uploadLevels adds the memory of any further levels.
    stats().textureMemory += stored.getDataSize(width, height);
    ++stats().textureCount;
    return texture;
}

lang::Ptr<Image> GL_Context::createImage(int width, int height, int mipLevels, SurfaceFormat format, Palette* palette) {
    if (width <= 0 || height <= 0)
        throw lang::GraphicsException(lang::Format("Invalid image size: {0}x{1}", width, height));
    SurfaceFormat stored = format;
    // The texture is sized by GL_Image::powerOfTwo, while the image keeps the asked width and
    // height; drawImage2D uses this ratio as the covered part of the texture.
    lang::Ptr<Texture> texture =
        createTexture(GL_Image::powerOfTwo(width), GL_Image::powerOfTwo(height), mipLevels, &stored, palette, 0);
    // Image memory counts the whole texture, padding included, in the format the texture stores.
    stats().imageMemory += stored.getDataSize(texture->width(), texture->height());
    ++stats().imageCount;
    return new GL_Image(this, width, height, static_cast<GL_Texture*>(texture.get()));
}

namespace {

// Reads every level of the file into the texture.
void uploadLevels(Context& context, img::ImageReader& reader, Texture& texture, SurfaceFormat stored, int mips) {
    // mips is the number of levels after the first, so levels 0 through mips are read, with one
    // readSurface per level. The width and height are taken from the reader again on each pass.
    for (int level = 0; level <= mips; ++level) {
        int w = reader.width(), h = reader.height();
        int64_t bytes = stored.getDataSize(w, h);
        // At least one byte, so buffer.data() points at storage even when a level's data size is
        // zero.
        std::vector<uint8_t> buffer(size_t(std::max<int64_t>(bytes, 1)));
        int pitch = stored.getPitch(w);
        reader.readSurface(buffer.data(), pitch, w, h, stored);
        texture.blt(0, 0, buffer.data(), pitch, level, w, h, stored, nullptr, SurfaceFormat());
        // Level 0 was already counted by createTexture.
        if (level > 0)
            context.stats().textureMemory += bytes;
    }
}

} // namespace

lang::Ptr<Texture> GL_Context::loadTexture(const lang::String& fileName) {
    io::FileInputStream in(fileName);
    img::ImageReader reader(&in, io::fileFormat(fileName));
    SurfaceFormat stored = reader.format();
    // mipLevels() counts every level in the file; subtracting 1 gives the number of extra levels
    // that createTexture and uploadLevels take.
    int mips = reader.mipLevels() - 1;
    lang::Ptr<Texture> texture = createTexture(reader.width(), reader.height(), mips, &stored, nullptr, 2);
    texture->setName(fileName);
    // Read again because createTexture replaced stored with the device format.
    SurfaceFormat fileFormat = reader.format();
    lang::debugPrint("Loading texture %s: %dx%d %s (as %s) mips: %d\n", fileName.c_str(), reader.width(),
                     reader.height(), fileFormat.toString(), stored.toString(), mips);
    uploadLevels(*this, reader, *texture, stored, mips);
    return texture;
}

lang::Ptr<Image> GL_Context::loadImage(const lang::String& fileName) {
    io::FileInputStream in(fileName);
    img::ImageReader reader(&in, io::fileFormat(fileName));
    int mips = reader.mipLevels() - 1;
    // createImage may make the texture larger than the file. The stored format is then asked from
    // the image, and the file's levels are written at the texture's top-left corner.
    lang::Ptr<Image> image = createImage(reader.width(), reader.height(), mips, reader.format(), nullptr);
    SurfaceFormat stored;
    image->format(&stored);
    SurfaceFormat fileFormat = reader.format();
    lang::debugPrint("Loading image %s: %dx%d %s (as %dx%d %s) mips: %d\n", fileName.c_str(), reader.width(),
                     reader.height(), fileFormat.toString(), image->texture()->width(), image->texture()->height(),
                     stored.toString(), mips);
    uploadLevels(*this, reader, *image->texture(), stored, mips);
    return image;
}

lang::Ptr<Primitive> GL_Context::createPrimitive(PrimitiveType type, const VertexFormat& format, int maxVertices,
                                                 int maxIndices, int) {
    lang::Ptr<GL_Primitive> p = new GL_Primitive(this, type);
    p->allocate(format, maxVertices, maxIndices);
    return p;
}

void GL_Context::drawLine2D(uint32_t colour, int x0, int y0, int x1, int y1, int width) {
    const DrawState2D& s = *get2DState();
    // Opaque only when the colour's top (alpha) byte is 255 and the 2D alpha factor is exactly 1.
    // For 0x80FF0000 the alpha byte is 128, so the alpha-blending shader is chosen.
    bool opaque = (colour >> 24) == 255 && s.alphaFactor == 1.0f;
    m_batch.addLine(s, standardShader(opaque ? SHADER_VERTEXCOLOR : SHADER_VERTEXCOLOR_ALPHA), colour, float(x0),
                    float(y0), float(x1), float(y1), float(width));
}

void GL_Context::fillRect2D(uint32_t colour, int x, int y, int width, int height) {
    const DrawState2D& s = *get2DState();
    // Same opaque test as drawLine2D.
    bool opaque = (colour >> 24) == 255 && s.alphaFactor == 1.0f;
    m_batch.addRect(s, standardShader(opaque ? SHADER_VERTEXCOLOR : SHADER_VERTEXCOLOR_ALPHA), colour, float(x),
                    float(y), float(width), float(height));
}

// Each repetition is a quad of its own: textures clamp at their edges, and an
// image may fill only part of its power-of-two texture.
void GL_Context::drawImage2D(Image* image, const float texRect[4], int x, int y, int width, int height) {
    Texture* texture = image ? image->texture() : nullptr;
    // Rejects a missing image or texture, an empty rectangle and a non-positive repetition size;
    // the negated comparisons also reject NaN.
    if (!texture || width <= 0 || height <= 0 || !(texRect[0] > 0) || !(texRect[1] > 0))
        return;
    // The part of the texture the image covers.
    const float su = float(image->width()) / float(texture->width());
    const float sv = float(image->height()) / float(texture->height());
    // The rectangle in repetitions of the image.
    const float u0 = texRect[2] / texRect[0], u1 = (texRect[2] + width) / texRect[0];
    const float v0 = texRect[3] / texRect[1], v1 = (texRect[3] + height) / texRect[1];
    const float firstColumn = std::floor(u0), firstRow = std::floor(v0);
    const double tiles = (double(std::ceil(u1)) - firstColumn) * (double(std::ceil(v1)) - firstRow);
    // Written negated, so a NaN or infinite count also takes the single stretched draw, which maps
    // the image's whole covered part over the rectangle.
    if (!(tiles <= MAX_IMAGE_TILES)) {
        const float uv[8] = {0, 0, su, 0, 0, sv, su, sv};
        image->drawMapped(this, float(x), float(y), float(width), float(height), uv);
        return;
    }
    for (float row = firstRow; row < v1; ++row) {
        // ta and tb clip the row to the rectangle in repetition units, and an empty overlap is
        // skipped.
        const float ta = std::max(v0, row), tb = std::min(v1, row + 1);
        if (!(tb > ta))
            continue;
        for (float column = firstColumn; column < u1; ++column) {
            const float sa = std::max(u0, column), sb = std::min(u1, column + 1);
            if (!(sb > sa))
                continue;
            // Continuing the example: column 0 spans 0.5 to 1 and is drawn 16 pixels wide at x,
            // with u from 0.5*su to su. Column 1 is 32 pixels at x+16 with u from 0 to su. Column
            // 2 is 16 pixels at x+48 with u from 0 to 0.5*su.
            const float ua = (sa - column) * su, ub = (sb - column) * su;
            const float va = (ta - row) * sv, vb = (tb - row) * sv;
            const float uv[8] = {ua, va, ub, va, ua, vb, ub, vb};
            image->drawMapped(this, x + (sa - u0) * texRect[0], y + (ta - v0) * texRect[1], (sb - sa) * texRect[0],
                              (tb - ta) * texRect[1], uv);
        }
    }
}

void GL_Context::setSize(int width, int height) {
    Context::setSize(width, height);
    // Uses the context's width() and height() after the base class has applied the sizes, not the
    // arguments.
    m_batch.setScreenSize(this->width(), this->height());
}

void GL_Context::applyViewport(const int rect[4]) {
    GL_StateCache::instance().setViewport(rect);
    // The 2D transform maps onto the logical screen, which the orientation may swap.
    m_batch.setScreenSize(width(), height());
}

void GL_Context::applyScissor(const int rect[4]) { GL_StateCache::instance().setScissor(rect); }

void GL_Context::applyFrontFace(bool clockwise) { GL_StateCache::instance().setFrontFace(clockwise ? GL_CW : GL_CCW); }

void GL_Context::bindRenderTarget(Texture* target) {
    GL_Texture* t = static_cast<GL_Texture*>(target);
    // Throws before any state changes, so the previous target stays bound.
    if (t && !t->isRenderTarget())
        throw lang::GraphicsException("Texture is not a render target");
    // A waiting clear belongs to the frame buffer bound now.
    GL_StateCache::instance().finishPendingClear();
    // glBindFramebuffer is a GLEW function pointer and may be null when the driver lacks frame
    // buffer objects; binding is skipped then.
    if (glBindFramebuffer)
        glBindFramebuffer(GL_FRAMEBUFFER, t ? t->frameBuffer() : 0);
}

void GL_Context::rebindRenderTarget() {
    if (glBindFramebuffer) {
        GL_Texture* t = static_cast<GL_Texture*>(renderTarget());
        glBindFramebuffer(GL_FRAMEBUFFER, t ? t->frameBuffer() : 0);
    }
}

void GL_Context::flush2D() {
    // An empty batch is not flushed.
    if (!m_batch.empty())
        m_batch.flush();
}

// Called back by m_batch through Batch2D::Sink. The vertices are uploaded before any state or
// shader setup, and every pass draws from that one upload.
void GL_Context::drawBatch(Batch2D& b) {
    const bool image = b.image() != nullptr;
    if (image)
        ++stats().imageBatches;
    m_batchBuffers.upload(b);

    setScissor(b.state().clip);
    resetProjection();
    if (b.type() == Batch2D::LINES && b.lineWidth() > 0)
        GL_StateCache::instance().setLineWidth(b.lineWidth());

    // A batch without its own shader must have an image, whose shader is used.
    Shader* shader = b.shader() ? b.shader() : b.image()->shader();
    // Parameters are set before begin(); the projection matrix is set after begin() and before the
    // first pass.
    shader->setFloat("ALPHA_FACTOR", b.state().alphaFactor);
    if (image)
        shader->setTexture("BASEMAP", b.image()->texture());
    int passes = shader->begin();
    shader->setMatrix(PARAM_PROJTM, *projectionTransform());
    for (int i = 0; i < passes; ++i) {
        shader->beginPass(i);
        // A pass that leaves no GLSL program current in the cache is not drawn and adds nothing to
        // the statistics.
        if (const GL_Shader_Platform* program = GL_StateCache::instance().currentPass()) {
            RenderStats& counts = stats();
            counts.primitives += m_batchBuffers.draw(b, *program);
            counts.vertices += b.vertexCount();
            ++counts.drawCalls;
        }
        shader->endPass();
    }
    shader->end();
}

void GL_Context::clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil) {
    // Queued 2D draws reach the frame buffer before it is cleared, and the scissor is set to the
    // 2D clip so the clear uses the same rectangle.
    flush2D();
    setScissor(get2DState()->clip);
    m_device.clear(colour, clearColour, clearDepth, clearStencil);
}

void GL_Context::present() {
    // Queued 2D draws go out before the frame ends and the buffers swap.
    flush2D();
    finishFrame();
    m_device.swap();
}

std::vector<uint8_t> GL_Context::readPixels(int* width, int* height) {
    flush2D();
    Texture* target = renderTarget();
    // Without a render target the back buffer's size is used, and the device reads from the back
    // buffer.
    int w = target ? target->width() : m_backWidth;
    int h = target ? target->height() : m_backHeight;
    std::vector<uint8_t> pixels = m_device.readPixels(w, h, !target);
    *width = pixels.empty() ? 0 : w;
    *height = pixels.empty() ? 0 : h;
    return pixels;
}

std::vector<uint8_t> GL_Context::readBackBuffer(int* width, int* height) { return readPixels(width, height); }

void GL_Context::reloadShaders() {
    flush2D();
    // The cache is rebuilt from shaders(), keyed by each shader's name, before reloading, so each
    // name maps to the shader that already exists.
    shaderCache().clear();
    for (const lang::Ptr<Shader>& s : shaders()) {
        GL_Shader* shader = static_cast<GL_Shader*>(s.get());
        shaderCache()[shader->name()] = s;
        shader->reload();
    }
}

void GL_Context::releaseContext() {
    lang::debugPrint("Before release:\n");
    // Only when surface copies are kept: every texture unit is unbound, each texture releases its
    // device objects, and glFinish waits for GL to complete before returning.
    if (keepSurfaceCopies()) {
        flush2D();
        GL_StateCache& cache = GL_StateCache::instance();
        for (int unit = 0; unit < GL_StateCache::TEXTURE_UNITS; ++unit)
            cache.bindTexture(unit, 0);
        for (GL_Texture* t : m_textures)
            t->releaseDevice();
        glFinish();
    }
    lang::debugPrint("After release:\n");
}

void GL_Context::resumeContext() {
    lang::debugPrint("resumeContext\n");
    // Mirrors releaseContext: each registered texture recreates its device objects before
    // restore(), and glFinish waits until GL has done the work.
    if (keepSurfaceCopies()) {
        for (GL_Texture* t : m_textures) {
            t->createDevice();
            t->restore();
        }
        glFinish();
    }
}

} // namespace gr
