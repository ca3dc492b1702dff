/*
 * Builds the fixed-function renderer's context and feeds its 2D batches to the OpenGL 1.3
 * pipeline. GL1_createContext constructs the context and then registers one GL1_Shader_Default
 * template per TEMPLATES entry. The FIXED_FUNCTION variant handed to the base carries the version
 * check. createShader later matches a request against those templates and hands back a clone.
 * drawBatch sets the scissor, projection and shader parameters for a batch, then splits it into
 * parts; each part fills a dynamic primitive through batchPart and is rendered through the
 * shader's passes.
 */
#include "gr/gl1/GL1_Context.h"

#include "gr/gl/GL_StateCache.h"
#include "gr/gl1/GL1_Primitive.h"
#include "gr/gl1/GL1_Shader_Default.h"
#include "gr/Image.h"
#include "io/PathName.h"
#include "lang/Throwable.h"

#include <algorithm>
#include <GL/glew.h>

#include <cctype>
#include <cstdlib>

namespace gr {

namespace {

// The shaders behind the standard 2D drawing, in the order of
// GL_Context::StandardShader. Images with alpha blend by their alpha: the
// textures hold straight (not premultiplied) colours.
const char* const STANDARD_NAMES[GL_Context::SHADER_STANDARD_COUNT] = {"sprite-plain", "sprite-alphaplain", "sprite",
                                                                       "sprite-straightalpha"};

// A null GL_VERSION result is passed on as empty text, which fails the parse and so throws.
void requireOpenGL13() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    GL1_requireVersion(version ? version : "");
}

// The variant the base context is built with: compatibility profile, the 1.3 check and the
// standard shader names.
const GL_Context::Variant FIXED_FUNCTION = {GL_Device::PROFILE_COMPATIBILITY, requireOpenGL13, STANDARD_NAMES, true};

// One row of the template table: a shader name, its GL1_Shader_Default::Flags bits and the blend
// factors; GL_ONE with GL_ZERO leaves blending off.
struct Template {
    const char* name;
    int flags;
    GLenum blendSrc;
    GLenum blendDst;
};

// Flags are sums of GL1_Shader_Default::Flags. For example, 0x1C000 is TEXTURED 0x4000 + NO_DEPTH
// 0x8000 + NO_CULLING 0x10000, so sprites draw textured, with no depth test and both faces.
// 0x19000 swaps TEXTURED for COLOUR_MATERIAL 0x1000. sprite-alpha takes GL_ONE as the source
// factor, for colours already multiplied by alpha.
const Template TEMPLATES[] = {
    {"unlit-plain", 0x1000, GL_ONE, GL_ZERO},
    {"unlit-tex", 0x4000, GL_ONE, GL_ZERO},
    {"unlit-tex-alpha", 0xC000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"diff-plain", 0x3000, GL_ONE, GL_ZERO},
    {"diff-tex", 0x6000, GL_ONE, GL_ZERO},
    {"diff-tex-alpha", 0xB000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"sprite", 0x1C000, GL_ONE, GL_ZERO},
    {"sprite-alpha", 0x1C000, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
    {"sprite-straightalpha", 0x1C000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"sprite-plain", 0x19000, GL_ONE, GL_ZERO},
    {"sprite-alphaplain", 0x19000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"lines-debug", 0x9000, GL_ONE, GL_ZERO},
};

} // namespace

// Reads the leading major.minor with strtol; the isdigit checks reject the signs and spaces strtol
// would skip. Example: "2.1.0 vendor" gives 2 and 1 and passes, "1.2.1" gives 1 and 2 and throws,
// and "3" throws because no '.' follows.
void GL1_requireVersion(const char* version) {
    const char* p = version ? version : "";
    char* end = nullptr;
    long major = std::strtol(p, &end, 10);
    long minor = 0;
    bool parsed = end != p && std::isdigit(static_cast<unsigned char>(*p)) && *end == '.';
    if (parsed) {
        const char* m = end + 1;
        minor = std::strtol(m, &end, 10);
        parsed = end != m && std::isdigit(static_cast<unsigned char>(*m));
    }
    if (!parsed || major < 1 || (major == 1 && minor < 3))
        throw lang::GraphicsException("OpenGL 1.3 is not supported");
}

// The orientation is set only after the base constructor has built the context.
GL1_Context::GL1_Context(SDL_Window* window, int orientation) : GL_Context(window, FIXED_FUNCTION) {
    setOrientation(orientation);
}

GL1_Context::~GL1_Context() {
    // Once this body is done, the base's clean-up would draw what is left
    // in the batch with the other pipeline.
    flush2D();
}

// Templates are added after construction, so the context has none until this loop ends; each keeps
// the raw context pointer in its shared record.
lang::Ptr<Context> GL1_createContext(SDL_Window* window, int orientation) {
    lang::Ptr<GL1_Context> context = new GL1_Context(window, orientation);
    for (const Template& t : TEMPLATES)
        context->addTemplate(new GL1_Shader_Default(context.get(), t.name, t.flags, t.blendSrc, t.blendDst));
    return context;
}

void GL1_Context::addTemplate(GL1_Shader_Default* shader) { m_templates.add(shader); }

// Only the file name part of name is compared, and the first template with that exact name wins.
// Its clone is registered with addToShaderList before it is returned. The flags argument is
// ignored.
lang::Ptr<Shader> GL1_Context::createShader(const lang::String& name, int) {
    const io::PathName path(name);
    const lang::String wanted = path.fileName();
    for (const lang::Ptr<GL1_Shader_Default>& t : m_templates) {
        if (t->name() == wanted) {
            lang::Ptr<Shader> shader = t->clone();
            addToShaderList(shader);
            return shader;
        }
    }
    throw lang::GraphicsException(lang::Format("Shader template {0} not found", path.toString()));
}

// Usage is ignored; the primitive's arrays are allocated here for maxVertices and maxIndices.
lang::Ptr<Primitive> GL1_Context::createPrimitive(PrimitiveType type, const VertexFormat& format, int maxVertices,
                                                  int maxIndices, int) {
    lang::Ptr<GL1_Primitive> p = new GL1_Primitive(this, type);
    p->allocate(format, maxVertices, maxIndices);
    return p;
}

// Vertex colours replace the shader's colour, so the batch's fade is
// applied to them here.
const uint8_t* GL1_Context::fadedColours(const Batch2D& b) {
    // A fade of exactly 1 returns the batch's own colours unchanged. Otherwise every fourth byte
    // of a copy (the alpha, at offsets 3, 7, ...) is scaled and rounded. Example: alpha 200 with
    // fade 0.5 gives 100.5, stored as 100.
    const float fade = b.state().alphaFactor;
    if (fade == 1.0f)
        return b.colours();
    // Four bytes per vertex. The copy lives in m_colours, which is reused, so the returned pointer
    // holds only until the next call.
    const size_t n = size_t(b.vertexCount()) * 4;
    m_colours.assign(b.colours(), b.colours() + n);
    for (size_t i = 3; i < n; i += 4)
        m_colours[i] = uint8_t(float(m_colours[i]) * fade + 0.5f);
    return m_colours.data();
}

// Quads a primitive's index list holds: fewer than a batch may carry, so a
// large batch is drawn in parts, each starting the shared index list afresh.
const int QUADS_PER_PART = 0x10000 / 6;

// The format holds positions plus either texture coordinates or byte colours, never both. An image
// batch's vertex colours are not sent, so its fade reaches the device through the shader's
// ALPHA_FACTOR instead.
Primitive* GL1_Context::batchPart(const Batch2D& b, const uint8_t* colours, int first, int count) {
    const bool image = b.image() != nullptr;
    VertexFormat format;
    format.addPosition(DF_V3_32);
    if (image)
        format.addTextureCoordinate(DF_V2_32);
    else
        format.addDiffuse(DF_V4_8);
    // Indexed batches are quads with 6 indices per 4 vertices, so 100 vertices need 150 indices.
    // Other batches draw as a line list with no indices.
    const int indices = b.indexed() ? count / 4 * 6 : 0;
    Primitive* p = getDynamicPrimitive(b.indexed() ? PRIM_TRI : PRIM_LINE, format, count, indices);
    p->lock(ContextObject::LOCK_WRITE);
    // Offsets count components: 3 floats per position, 2 per texture coordinate and 4 colour
    // bytes, so the copy starts at vertex first.
    p->setVertexData(DT_POSITION, 0, b.positions() + size_t(first) * 3, DF_V3_32, count);
    if (image)
        p->setVertexData(DT_TEX0, 0, b.textureCoordinates() + size_t(first) * 2, DF_V2_32, count);
    else
        p->setVertexData(DT_DIFFUSE, 0, colours + size_t(first) * 4, DF_V4_8, count);
    if (indices > 0)
        p->setIndices(0, Batch2D::quadIndices(), 2, indices);
    // The ranges limit drawing to the count vertices and indices written here.
    p->setVertexRangeBegin(0);
    p->setVertexRangeEnd(count);
    p->setIndexRangeBegin(0);
    p->setIndexRangeEnd(indices);
    p->unlock();
    return p;
}

void GL1_Context::drawBatch(Batch2D& b) {
    const bool image = b.image() != nullptr;
    if (image)
        ++stats().imageBatches;
    setScissor(b.state().clip);
    resetProjection();
    // The batch's own shader is used when set; otherwise the image's shader is used, which then
    // requires an image.
    Shader* shader = b.shader() ? b.shader() : b.image()->shader();
    shader->setFloat("ALPHA_FACTOR", b.state().alphaFactor);
    // Only line batches with a positive width use their own width; every other batch gets 1, so no
    // width carries over from an earlier batch.
    shader->setFloat("LINE_WIDTH", b.type() == Batch2D::LINES && b.lineWidth() > 0 ? b.lineWidth() : 1.0f);
    if (image)
        shader->setTexture("BASEMAP", b.image()->texture());

    // Image batches get no colour copy, because batchPart sends no colours for them.
    const uint8_t* colours = image ? nullptr : fadedColours(b);
    const int n = b.vertexCount();
    // Indexed batches go in parts of QUADS_PER_PART * 4 = 43688 vertices, whose 65532 indices fit
    // 16-bit values. Line batches go in one part. Example: 50000 quad vertices draw as 43688, then
    // 6312. An empty batch runs no loop.
    const int step = b.indexed() ? QUADS_PER_PART * 4 : n;
    for (int first = 0; first < n; first += step) {
        Primitive* p = batchPart(b, colours, first, std::min(step, n - first));
        p->setShader(shader);
        // Each part is rendered once for every pass the shader reports.
        const int passes = shader->begin();
        for (int i = 0; i < passes; ++i) {
            shader->beginPass(i);
            p->render();
            shader->endPass();
        }
        shader->end();
    }
}

} // namespace gr
