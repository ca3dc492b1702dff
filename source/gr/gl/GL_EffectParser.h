// The effect language: techniques of passes, each naming a vertex and a
// fragment program and setting render states, with pre-processor lines that
// pass defines down to the programs and select parts of the effect.
#pragma once

#include "gr/Shader.h"
#include "lang/Array.h"
#include "lang/String.h"

namespace gr {

class GL_Shader;

// What the parser builds: the OpenGL shader compiles and links the programs,
// while a target without a device lets the text be parsed on its own.
class GL_EffectTarget {
public:
    virtual ~GL_EffectTarget() = default;
    virtual void setPriority(int priority) = 0;
    virtual void setSortMode(Shader::SortMode mode) = 0;
    virtual void setVector(const char* name, const float value[4]) = 0;
    virtual void addTechnique(const lang::String& name) = 0;
    virtual void addPass(const lang::String& name) = 0;
    // Sets a render state of the last pass; throws on unknown keys and values.
    virtual void setPassState(const lang::String& key, const lang::String& value) = 0;
    // Loads a program file with the directives in force and compiles it into
    // the last pass.
    virtual void compileProgram(bool vertex, const lang::String& file, const lang::Array<lang::String>& directives) = 0;
    virtual bool passHasProgram(bool vertex) const = 0;
    virtual void linkPass() = 0;
};

class GL_EffectParser {
public:
    struct Token {
        lang::String text;
        int line; // from 1
    };

    // Splits at NUL, tab, line feed, carriage return and blank; "#", ";",
    // "=", "{" and "}" are tokens of their own.
    static lang::Array<Token> tokenize(const lang::String& text);

    // Reads the effect file into the shader's techniques and properties,
    // compiling and linking every pass. Every failure is rethrown as
    // GraphicsException "Error in effect: {0}\n\n{1}".
    static void load(const lang::String& path, GL_Shader& shader);

    // Parses effect text read from path (program files are found beside it)
    // into target. Throws the bare failure, without the effect's name.
    static void parse(const lang::String& path, const lang::String& text, GL_EffectTarget& target);

private:
    GL_EffectParser(const lang::String& path, GL_EffectTarget& target, const lang::String& text);
    void parse();
    bool directive();
    void skipBlock(bool stopAtElse);
    void property(bool inPass);
    void applyShaderProperty(const lang::String& name, const Token& valueToken);
    void openBlock(const char* kind);
    const Token& next(const char* eofMessage);
    bool defined(const lang::String& name) const;
    lang::Array<lang::String> directivesInForce() const;

    lang::String m_path;
    GL_EffectTarget& m_target;
    lang::Array<Token> m_tokens;
    int m_i = 0;
    lang::Array<lang::Array<lang::String>> m_directives;
};

} // namespace gr
