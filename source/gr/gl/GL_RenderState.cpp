/*
 * Turns effect-file render-state names into OpenGL enums and pushes a pass's states to the device.
 * set matches the key by exact, case-sensitive comparison and looks the value up in that key's
 * table. It throws GraphicsException when either the key or the value is unknown. apply hands
 * every field to the GL_StateCache singleton, with the program last.
 */
#include "gr/gl/GL_RenderState.h"

#include "gr/gl/GL_StateCache.h"
#include "lang/Throwable.h"

#include <cstring>

namespace gr {

namespace {

// Each table ends with a null-text entry, which is where lookup stops.
struct Name {
    const char* text;
    GLenum value;
};

// Booleans map to 1 and 0, stored in the uint8_t fields.
const Name BOOLEANS[] = {{"TRUE", 1}, {"FALSE", 0}, {nullptr, 0}};
const Name CULL_FACES[] = {{"FRONT", GL_FRONT}, {"BACK", GL_BACK}, {"FRONT_AND_BACK", GL_FRONT_AND_BACK}, {nullptr, 0}};
const Name DEPTH_FUNCS[] = {{"NEVER", GL_NEVER},   {"ALWAYS", GL_ALWAYS},     {"LESS", GL_LESS},
                            {"LEQUAL", GL_LEQUAL}, {"EQUAL", GL_EQUAL},       {"GREATER", GL_GREATER},
                            {"GEQUAL", GL_GEQUAL}, {"NOTEQUAL", GL_NOTEQUAL}, {nullptr, 0}};
// The reverse-subtract name contains blanks, which the effect tokeniser
// splits at; it stays in the table because the key accepts it.
const Name EQUATIONS[] = {{"FUNC_ADD", GL_FUNC_ADD},
                          {"FUNC_SUBTRACT", GL_FUNC_SUBTRACT},
                          {"FUNC REVERSE SUBTRACT", GL_FUNC_REVERSE_SUBTRACT},
                          {nullptr, 0}};
// The two factor tables differ: SRC_ALPHA_SATURATE and the DST_COLOR pair are only accepted as
// source factors, and the SRC_COLOR pair only as destination factors.
const Name SRC_FACTORS[] = {{"ZERO", GL_ZERO},
                            {"ONE", GL_ONE},
                            {"DST_COLOR", GL_DST_COLOR},
                            {"ONE_MINUS_DST_COLOR", GL_ONE_MINUS_DST_COLOR},
                            {"SRC_ALPHA_SATURATE", GL_SRC_ALPHA_SATURATE},
                            {"SRC_ALPHA", GL_SRC_ALPHA},
                            {"ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA},
                            {"DST_ALPHA", GL_DST_ALPHA},
                            {"ONE_MINUS_DST_ALPHA", GL_ONE_MINUS_DST_ALPHA},
                            {nullptr, 0}};
const Name DST_FACTORS[] = {{"ZERO", GL_ZERO},
                            {"ONE", GL_ONE},
                            {"SRC_COLOR", GL_SRC_COLOR},
                            {"ONE_MINUS_SRC_COLOR", GL_ONE_MINUS_SRC_COLOR},
                            {"SRC_ALPHA", GL_SRC_ALPHA},
                            {"ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA},
                            {"DST_ALPHA", GL_DST_ALPHA},
                            {"ONE_MINUS_DST_ALPHA", GL_ONE_MINUS_DST_ALPHA},
                            {nullptr, 0}};

// Linear scan where the first exact match wins; e.g. "LEQUAL" in DEPTH_FUNCS gives GL_LEQUAL. Any
// unmatched value, including one in a different case, throws.
GLenum lookup(const Name* table, const char* value) {
    for (; table->text; ++table) {
        if (std::strcmp(table->text, value) == 0)
            return table->value;
    }
    throw lang::GraphicsException(lang::Format("Unsupported value \"{0}\"", value));
}

} // namespace

// Each call sets at most one field. A throw leaves the earlier fields as they were.
void GL_RenderState::set(const char* key, const char* value) {
    if (std::strcmp(key, "EnableCulling") == 0)
        culling = static_cast<uint8_t>(lookup(BOOLEANS, value));
    else if (std::strcmp(key, "CullFace") == 0)
        cullFace = static_cast<uint16_t>(lookup(CULL_FACES, value));
    else if (std::strcmp(key, "EnableDepthTest") == 0)
        depthTest = static_cast<uint8_t>(lookup(BOOLEANS, value));
    else if (std::strcmp(key, "EnableDepthMask") == 0)
        depthWrite = static_cast<uint8_t>(lookup(BOOLEANS, value));
    else if (std::strcmp(key, "DepthFunc") == 0)
        depthFunc = static_cast<uint16_t>(lookup(DEPTH_FUNCS, value));
    else if (std::strcmp(key, "EnableBlending") == 0)
        blending = static_cast<uint8_t>(lookup(BOOLEANS, value));
    else if (std::strcmp(key, "BlendEquation") == 0)
        blendEquation = static_cast<uint16_t>(lookup(EQUATIONS, value));
    else if (std::strcmp(key, "BlendFuncSrc") == 0)
        blendSrc = static_cast<uint16_t>(lookup(SRC_FACTORS, value));
    else if (std::strcmp(key, "BlendFuncDst") == 0)
        blendDst = static_cast<uint16_t>(lookup(DST_FACTORS, value));
    else
        throw lang::GraphicsException(lang::Format("Unsupported key \"{0}\"", key));
}

// The program field is not reachable through set, so it stays 0 unless assigned directly. It is
// applied after the fixed states.
void GL_RenderState::apply() const {
    GL_StateCache& cache = GL_StateCache::instance();
    cache.setCulling(culling != 0);
    cache.setCullFace(cullFace);
    cache.setDepthTest(depthTest != 0);
    cache.setDepthMask(depthWrite != 0);
    cache.setDepthFunc(depthFunc);
    cache.setBlending(blending != 0);
    cache.setBlendEquation(blendEquation);
    cache.setBlendFunc(blendSrc, blendDst);
    cache.useProgram(program);
}

} // namespace gr
