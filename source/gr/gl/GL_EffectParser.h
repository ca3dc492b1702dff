// The effect language: techniques of passes, each naming a vertex and a
// fragment program and setting render states, with pre-processor lines that
// pass defines down to the programs and select parts of the effect.
#pragma once

#include "lang/Array.h"
#include "lang/String.h"

namespace gr {

class GL_Shader;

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

private:
    GL_EffectParser(const lang::String& path, GL_Shader& shader, const lang::String& text);
    void parse();
    bool directive();
    void skipBlock(bool stopAtElse);
    void property(bool inPass);
    void applyShaderProperty(const lang::String& name, const lang::String& value);
    void openBlock(const char* kind);
    const Token& next(const char* eofMessage);
    bool defined(const lang::String& name) const;
    lang::Array<lang::String> directivesInForce() const;
    lang::String loadProgram(const lang::String& file) const;

    lang::String m_path;
    GL_Shader& m_shader;
    lang::Array<Token> m_tokens;
    int m_i = 0;
    lang::Array<lang::Array<lang::String>> m_directives;
};

} // namespace gr
