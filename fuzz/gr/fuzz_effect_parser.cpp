// Effect file text parsed into a target that keeps what it is told instead of
// compiling: a refusal must be a GraphicsException, and what was built must
// hang together (a pass only inside a technique, every closed pass with both
// programs).
#include "gr/gl/GL_EffectParser.h"
#include "gr/gl/GL_RenderState.h"
#include "lang/Throwable.h"

#include <cstddef>
#include <cstdint>

namespace {

class RecordingTarget : public gr::GL_EffectTarget {
public:
    void setPriority(int) override {}
    void setSortMode(gr::Shader::SortMode mode) override {
        if (mode < gr::Shader::SORT_NONE || mode > gr::Shader::SORT_OUTSIDEIN)
            __builtin_trap();
    }
    void setVector(const char* name, const float*) override {
        if (name == nullptr)
            __builtin_trap();
    }
    void addTechnique(const lang::String&) override {
        ++techniques;
        passOpen = false;
    }
    void addPass(const lang::String&) override {
        if (techniques == 0)
            __builtin_trap();
        state = gr::GL_RenderState();
        vertex = fragment = false;
        passOpen = true;
    }
    void setPassState(const lang::String& key, const lang::String& value) override {
        requirePass();
        state.set(key.c_str(), value.c_str());
    }
    void compileProgram(bool isVertex, const lang::String&, const lang::Array<lang::String>&) override {
        requirePass();
        (isVertex ? vertex : fragment) = true;
    }
    bool passHasProgram(bool isVertex) const override {
        requirePass();
        return isVertex ? vertex : fragment;
    }
    void linkPass() override {
        requirePass();
        if (!vertex || !fragment)
            __builtin_trap();
        passOpen = false;
    }

    int techniques = 0;

private:
    void requirePass() const {
        if (!passOpen)
            __builtin_trap();
    }

    gr::GL_RenderState state;
    bool vertex = false;
    bool fragment = false;
    bool passOpen = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    lang::String text(reinterpret_cast<const char*>(data), static_cast<int>(size));
    RecordingTarget target;
    try {
        gr::GL_EffectParser::parse("data/shaders/fuzz.fx", text, target);
    } catch (const lang::GraphicsException&) {
    }
    return 0;
}
