// The effect parser on its own, with a target that records instead of
// compiling: no display is needed.
#include "gr/gl/GL_EffectParser.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records each parser callback as a line of text, so the order of calls can be compared without
// OpenGL. The vertex and fragment flags report what the current pass has compiled, which is what
// the parser checks before linking.
class RecordingTarget : public gr::GL_EffectTarget {
public:
    void setPriority(int p) override { log.push_back("priority " + std::to_string(p)); }
    void setSortMode(gr::Shader::SortMode mode) override { log.push_back("sort " + std::to_string(mode)); }
    void setVector(const char* name, const float*) override { log.push_back(std::string("vector ") + name); }
    void addTechnique(const lang::String& name) override { log.push_back(std::string("technique ") + name.c_str()); }
    // A new pass starts with no programs, so a shader from the previous pass cannot satisfy this
    // one.
    void addPass(const lang::String& name) override {
        log.push_back(std::string("pass ") + name.c_str());
        vertex = fragment = false;
    }
    void setPassState(const lang::String& key, const lang::String& value) override {
        log.push_back(std::string("state ") + key.c_str() + "=" + value.c_str());
    }
    // Writes the program path followed by each directive in brackets, in the order received.
    void compileProgram(bool isVertex, const lang::String& file, const lang::Array<lang::String>& directives) override {
        std::string entry = std::string(isVertex ? "vertex " : "fragment ") + file.c_str();
        for (const lang::String& d : directives)
            entry += std::string(" [") + d.c_str() + "]";
        log.push_back(entry);
        (isVertex ? vertex : fragment) = true;
    }
    bool passHasProgram(bool isVertex) const override { return isVertex ? vertex : fragment; }
    void linkPass() override { log.push_back("link"); }

    std::vector<std::string> log;
    bool vertex = false;
    bool fragment = false;
};

} // namespace

// OUTER is defined at file level, so it reaches every program. ENABLE_MOVEUV is defined inside
// technique T, so it reaches only T's programs, and it also makes T register TEX0_OFFSET. The
// #ifdef chooses v.vsh, and program paths gain the effect file's directory, "shaders/".
TEST(EffectParse, BuildsThroughTheTargetWithTheDirectivesInForce) {
    RecordingTarget target;
    gr::GL_EffectParser::parse("shaders/a.fx",
                               "#define OUTER\npriority = 2 ;\n"
                               "technique T { #define ENABLE_MOVEUV\n pass P {\n"
                               "#ifdef OUTER\nVertexShader = v.vsh ;\n#else\nVertexShader = no.vsh ;\n#endif\n"
                               "PixelShader = f.fsh ; CullMode = NONE ; } }\n"
                               "technique U { pass Q { VertexShader = w.vsh ; PixelShader = g.fsh ; } }",
                               target);
    std::vector<std::string> expected = {
        "priority 2",
        "technique T",
        "vector TEX0_OFFSET",
        "pass P",
        "vertex shaders/v.vsh [#define OUTER] [#define ENABLE_MOVEUV]",
        "fragment shaders/f.fsh [#define OUTER] [#define ENABLE_MOVEUV]",
        "state CullMode=NONE",
        "link",
        "technique U",
        "pass Q",
        "vertex shaders/w.vsh [#define OUTER]",
        "fragment shaders/g.fsh [#define OUTER]",
        "link",
    };
    EXPECT_EQ(expected, target.log);
}

TEST(EffectParse, RefusalsNeedNoDevice) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"technique T { pass P { VertexShader = v.vsh ; } }", "Line 1: Pass missing pixel shader!"},
        {"technique T { pass P { PixelShader = f.fsh ;\n} }", "Line 2: Pass missing vertex shader!"},
        {"technique T { pass P {", "Unexpected EOF while parsing file"},
        {"priority = 2x ;", "Line 1: Malformed value '2x' for property!"},
        {"\npriority = 99999999999 ;", "Line 2: Malformed value '99999999999' for property!"},
    };
    // A fresh target per case keeps one case's flags from leaking into the next.
    for (const Case& c : cases) {
        RecordingTarget target;
        try {
            gr::GL_EffectParser::parse("a.fx", c.text, target);
            ADD_FAILURE() << c.text;
        } catch (const lang::GraphicsException& e) {
            EXPECT_STREQ(c.message, e.getMessage().c_str()) << c.text;
        }
    }
}
