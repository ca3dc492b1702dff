#include "gr/gl/GL_EffectParser.h"

#include "gr/gl/GL_Shader.h"
#include "gr/gl/GL_TextLoader.h"
#include "lang/Throwable.h"

#include <cstdlib>
#include <cstring>

namespace gr {

namespace {

bool isBlank(char c) { return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' '; }

bool isSingle(char c) { return c == '#' || c == ';' || c == '=' || c == '{' || c == '}'; }

bool malformed(const lang::String& token) {
    char c = token.empty() ? 0 : token[0];
    return isBlank(c) || isSingle(c);
}

[[noreturn]] void fail(const lang::Format& message) { throw lang::GraphicsException(message); }

} // namespace

lang::Array<GL_EffectParser::Token> GL_EffectParser::tokenize(const lang::String& text) {
    lang::Array<Token> tokens;
    const char* s = text.c_str();
    const int n = text.length();
    int line = 1;
    int i = 0;
    while (i < n) {
        char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (isBlank(c)) {
            ++i;
        } else if (isSingle(c)) {
            tokens.add(Token{lang::String(s + i, 1), line});
            ++i;
        } else {
            int start = i;
            while (i < n && !isBlank(s[i]) && !isSingle(s[i]))
                ++i;
            tokens.add(Token{lang::String(s + start, i - start), line});
        }
    }
    return tokens;
}

void GL_EffectParser::load(const lang::String& path, GL_Shader& shader) {
    try {
        lang::String text = GL_TextLoader::load(lang::Array<lang::String>(), path);
        GL_EffectParser parser(path, shader, text);
        parser.parse();
    } catch (const lang::Throwable& e) {
        throw lang::GraphicsException(lang::Format("Error in effect: {0}\n\n{1}", path, e.getMessage()));
    }
}

GL_EffectParser::GL_EffectParser(const lang::String& path, GL_Shader& shader, const lang::String& text)
    : m_path(path), m_shader(shader), m_tokens(tokenize(text)) {}

const GL_EffectParser::Token& GL_EffectParser::next(const char* eofMessage) {
    if (m_i >= m_tokens.size()) {
        int line = m_tokens.empty() ? 1 : m_tokens.last().line;
        fail(lang::Format(eofMessage, line));
    }
    return m_tokens[m_i++];
}

bool GL_EffectParser::defined(const lang::String& name) const {
    lang::String line = lang::String("#define ") + name;
    for (const lang::Array<lang::String>& list : m_directives)
        for (const lang::String& d : list)
            if (d == line)
                return true;
    return false;
}

lang::Array<lang::String> GL_EffectParser::directivesInForce() const {
    lang::Array<lang::String> all;
    for (const lang::Array<lang::String>& list : m_directives)
        for (const lang::String& d : list)
            all.add(d);
    return all;
}

void GL_EffectParser::skipBlock(bool stopAtElse) {
    int level = 0;
    while (m_i < m_tokens.size()) {
        if (m_tokens[m_i].text == "#" && m_i + 1 < m_tokens.size()) {
            const lang::String& d = m_tokens[m_i + 1].text;
            if (d == "ifdef") {
                ++level;
            } else if (d == "endif") {
                if (level == 0) {
                    m_i += 2;
                    return;
                }
                --level;
            } else if (d == "else" && stopAtElse && level == 0) {
                m_i += 2;
                return;
            }
            m_i += 2;
            continue;
        }
        ++m_i;
    }
}

static const char* const DIRECTIVE_EOF = "Line {0}: Unexpected EOF while parsing pre-prosessor directive";

// Handles a directive when the current token is "#"; false otherwise.
bool GL_EffectParser::directive() {
    if (m_i >= m_tokens.size() || m_tokens[m_i].text != "#")
        return false;
    ++m_i;
    const Token& d = next(DIRECTIVE_EOF);
    if (d.text == "define" || d.text == "pragma" || d.text == "version") {
        const Token& argument = next(DIRECTIVE_EOF);
        m_directives.last().add(lang::String("#") + d.text + " " + argument.text);
        if (argument.text == "ENABLE_MOVEUV") {
            static const float ZERO[4] = {0, 0, 0, 0};
            m_shader.setVector("TEX0_OFFSET", ZERO);
        }
    } else if (d.text == "ifdef") {
        const Token& name = next(DIRECTIVE_EOF);
        if (!defined(name.text))
            skipBlock(true);
    } else if (d.text == "else") {
        skipBlock(false);
    } else if (d.text == "endif") {
        // Closes a block whose active part was parsed.
    } else {
        fail(lang::Format("Line {0}: Unsupported pre-prosessor directive {1}", d.line, d.text));
    }
    return true;
}

void GL_EffectParser::openBlock(const char* kind) {
    lang::String eof = lang::String("Line {0}: Unexpected EOF while parsing '") + kind + "'";
    const Token& name = next(eof.c_str());
    if (malformed(name.text))
        fail(lang::Format(lang::String("Line {0}: Malformed or missing name '{1}' for '") + kind + "'", name.line,
                          name.text));
    const Token& brace = next(eof.c_str());
    if (brace.text != "{")
        fail(lang::Format("Line {0}: Expected '{1}' instead of: {2}", brace.line, "{", brace.text));
    m_directives.add(lang::Array<lang::String>());
}

void GL_EffectParser::applyShaderProperty(const lang::String& name, const lang::String& value) {
    if (name == "priority") {
        m_shader.setPriority(std::atoi(value.c_str()));
    } else if (name == "sort") {
        static const char* const MODES[] = {"none", "backtofront", "fronttoback", "insideout", "outsidein"};
        for (int m = 0; m < 5; ++m) {
            if (value == MODES[m]) {
                m_shader.setSortMode(static_cast<Shader::SortMode>(m));
                return;
            }
        }
        fail(lang::Format("Unknown sort mode {0}", value));
    } else {
        fail(lang::Format("Unknown property for shader: {0}", name));
    }
}

void GL_EffectParser::property(bool inPass) {
    const char* eof = inPass ? "Line {0}: Unexpected EOF while parsing pass property"
                             : "Line {0}: Unexpected EOF while parsing property";
    const Token& name = next(eof);
    if (malformed(name.text))
        fail(lang::Format("Line {0}: Malformed name '{1}' for property!", name.line, name.text));
    const Token& equals = next(eof);
    if (equals.text != "=")
        fail(lang::Format("Line {0}: Malformed property! Expecting '=' instead of {1}", equals.line, equals.text));
    const Token& value = next(eof);
    if (malformed(value.text))
        fail(lang::Format("Line {0}: Malformed value '{1}' for property!", value.line, value.text));
    const Token& semicolon = next(eof);
    if (semicolon.text != ";")
        fail(
            lang::Format("Line {0}: Malformed property! Expecting ';' instead of {1}", semicolon.line, semicolon.text));
    if (!inPass) {
        applyShaderProperty(name.text, value.text);
        return;
    }
    GL_Pass& pass = *m_shader.techniques().last()->passes().last();
    if (name.text == "VertexShader") {
        lang::String file = GL_TextLoader::directoryOf(m_path) + value.text;
        pass.program()->compileVertex(file, loadProgram(file));
    } else if (name.text == "PixelShader") {
        lang::String file = GL_TextLoader::directoryOf(m_path) + value.text;
        pass.program()->compileFragment(file, loadProgram(file));
    } else {
        pass.renderState().set(name.text.c_str(), value.text.c_str());
    }
}

lang::String GL_EffectParser::loadProgram(const lang::String& file) const {
    return GL_TextLoader::load(directivesInForce(), file);
}

void GL_EffectParser::parse() {
    enum State { FILE_LEVEL, IN_TECHNIQUE, IN_PASS };
    State state = FILE_LEVEL;
    m_directives.add(lang::Array<lang::String>());
    while (m_i < m_tokens.size()) {
        if (directive())
            continue;
        const Token& t = m_tokens[m_i];
        switch (state) {
        case FILE_LEVEL:
            if (t.text == "technique") {
                ++m_i;
                openBlock("technique");
                m_shader.techniques().add(new GL_Technique(m_tokens[m_i - 2].text));
                state = IN_TECHNIQUE;
            } else if (t.text == "}") {
                fail(lang::Format("Line {0}: Unexpected '{1}' encountered", t.line, t.text));
            } else {
                property(false);
            }
            break;
        case IN_TECHNIQUE:
            if (t.text == "}") {
                ++m_i;
                m_directives.remove(m_directives.size() - 1);
                state = FILE_LEVEL;
            } else if (t.text == "pass") {
                ++m_i;
                openBlock("pass");
                m_shader.techniques().last()->passes().add(new GL_Pass(m_tokens[m_i - 2].text));
                state = IN_PASS;
            } else {
                fail(lang::Format("Line {0}: Unexpected token '{1}', expecting 'pass'", t.line, t.text));
            }
            break;
        case IN_PASS:
            if (t.text == "}") {
                GL_Pass& pass = *m_shader.techniques().last()->passes().last();
                if (!pass.program()->hasVertex())
                    fail(lang::Format("Line {0}: Pass missing vertex shader!", t.line));
                if (!pass.program()->hasFragment())
                    fail(lang::Format("Line {0}: Pass missing pixel shader!", t.line));
                pass.program()->link();
                pass.renderState().program = pass.program()->program();
                ++m_i;
                m_directives.remove(m_directives.size() - 1);
                state = IN_TECHNIQUE;
            } else {
                property(true);
            }
            break;
        }
    }
    if (state != FILE_LEVEL)
        fail("Unexpected EOF while parsing file");
}

} // namespace gr
