/*
 * Turns effect text into calls on a GL_EffectTarget. tokenize splits the text into words and the
 * one-character tokens # ; = { }, each tagged with its line. parse walks the tokens through three
 * states (file level, technique, pass) and handles # directives wherever they appear. m_directives
 * is a stack of directive lists, one per open block, so a #define holds until its block closes and
 * each pass's shader files compile with every list in force. ShaderTarget feeds a GL_Shader,
 * always addressing the newest technique and pass; errors throw GraphicsException with the line.
 */
#include "gr/gl/GL_EffectParser.h"

#include "gr/gl/GL_Shader.h"
#include "gr/gl/GL_TextLoader.h"
#include "lang/Throwable.h"

#include <charconv>
#include <cstring>

namespace gr {

namespace {

// The zero byte counts as blank, so an empty token's text is treated as starting with a blank by
// malformed.
bool isBlank(char c) { return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' '; }

bool isSingle(char c) { return c == '#' || c == ';' || c == '=' || c == '{' || c == '}'; }

// True for an empty token or one starting with a blank or a single-character token. Tokens never
// hold blanks, so this catches a punctuation token such as "{" where a name or value is expected.
bool malformed(const lang::String& token) {
    char c = token.empty() ? 0 : token[0];
    return isBlank(c) || isSingle(c);
}

[[noreturn]] void fail(const lang::Format& message) { throw lang::GraphicsException(message); }

class ShaderTarget : public GL_EffectTarget {
public:
    explicit ShaderTarget(GL_Shader& shader) : m_shader(shader) {}
    void setPriority(int priority) override { m_shader.setPriority(priority); }
    void setSortMode(Shader::SortMode mode) override { m_shader.setSortMode(mode); }
    void setVector(const char* name, const float value[4]) override { m_shader.setVector(name, value); }
    // addPass, setPassState, compileProgram, passHasProgram and linkPass act on the last technique
    // and its last pass, so they need addTechnique and addPass first; the parser's states keep
    // that order.
    void addTechnique(const lang::String& name) override { m_shader.techniques().add(new GL_Technique(name)); }
    void addPass(const lang::String& name) override { technique().passes().add(new GL_Pass(name)); }
    void setPassState(const lang::String& key, const lang::String& value) override {
        pass().renderState().set(key.c_str(), value.c_str());
    }
    void compileProgram(bool vertex, const lang::String& file, const lang::Array<lang::String>& directives) override {
        // The directives in force are handed to GL_TextLoader together with the file.
        lang::String source = GL_TextLoader::load(directives, file);
        if (vertex)
            pass().program()->compileVertex(file, source);
        else
            pass().program()->compileFragment(file, source);
    }
    bool passHasProgram(bool vertex) const override {
        return vertex ? pass().program()->hasVertex() : pass().program()->hasFragment();
    }
    void linkPass() override {
        pass().program()->link();
        // The linked program's handle is stored in the pass's render state.
        pass().renderState().program = pass().program()->program();
    }

private:
    GL_Technique& technique() const { return *m_shader.techniques().last(); }
    GL_Pass& pass() const { return *technique().passes().last(); }

    GL_Shader& m_shader;
};

} // namespace

lang::Array<GL_EffectParser::Token> GL_EffectParser::tokenize(const lang::String& text) {
    lang::Array<Token> tokens;
    const char* s = text.c_str();
    const int n = text.length();
    int line = 1;
    int i = 0;
    while (i < n) {
        char c = s[i];
        // A newline is tested before isBlank so the line counter sees it.
        if (c == '\n') {
            ++line;
            ++i;
        } else if (isBlank(c)) {
            ++i;
        } else if (isSingle(c)) {
            tokens.add(Token{lang::String(s + i, 1), line});
            ++i;
        } else {
            // A word runs until a blank or a single-character token, so "pass p0{" gives "pass",
            // "p0" and "{".
            int start = i;
            while (i < n && !isBlank(s[i]) && !isSingle(s[i]))
                ++i;
            tokens.add(Token{lang::String(s + start, i - start), line});
        }
    }
    return tokens;
}

// Any failure from reading, parsing, compiling or linking is rethrown as one GraphicsException
// that names the effect path.
void GL_EffectParser::load(const lang::String& path, GL_Shader& shader) {
    try {
        lang::String text = GL_TextLoader::load(lang::Array<lang::String>(), path);
        ShaderTarget target(shader);
        parse(path, text, target);
    } catch (const lang::Throwable& e) {
        throw lang::GraphicsException(lang::Format("Error in effect: {0}\n\n{1}", path, e.getMessage()));
    }
}

void GL_EffectParser::parse(const lang::String& path, const lang::String& text, GL_EffectTarget& target) {
    GL_EffectParser parser(path, target, text);
    parser.parse();
}

GL_EffectParser::GL_EffectParser(const lang::String& path, GL_EffectTarget& target, const lang::String& text)
    : m_path(path), m_target(target), m_tokens(tokenize(text)) {}

// At the end of the tokens it fails with eofMessage, whose {0} gets the last token's line (1 when
// there are no tokens). The returned reference stays valid because m_tokens does not change after
// construction.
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

// Consumes "#" and the directive word together and counts nested #ifdef levels. It stops past the
// level-0 #endif, or past a level-0 #else when stopAtElse is set; a #else inside a nested block is
// passed over. At the end of the tokens it simply stops.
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
    // These take exactly one argument token, stored as "#word argument" in the innermost scope, so
    // it is dropped when that block closes.
    if (d.text == "define" || d.text == "pragma" || d.text == "version") {
        const Token& argument = next(DIRECTIVE_EOF);
        m_directives.last().add(lang::String("#") + d.text + " " + argument.text);
        if (argument.text == "ENABLE_MOVEUV") {
            static const float ZERO[4] = {0, 0, 0, 0};
            m_target.setVector("TEX0_OFFSET", ZERO);
        }
    } else if (d.text == "ifdef") {
        const Token& name = next(DIRECTIVE_EOF);
        // For "#ifdef A ... #else ... #endif" with A undefined, skipBlock(true) stops past #else
        // and the else part is parsed. With A defined, the first part is parsed, the #else skips
        // to past #endif, and that #endif is never seen.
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

// Expects a name and then "{", and pushes a fresh directive scope. On return m_i is past the
// brace, so parse reads the name at m_i - 2.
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

void GL_EffectParser::applyShaderProperty(const lang::String& name, const Token& valueToken) {
    const lang::String& value = valueToken.text;
    if (name == "priority") {
        // A priority that is not a whole number would otherwise sort the
        // shader silently as 0.
        int priority = 0;
        const char* first = value.c_str();
        const char* last = first + value.length();
        // from_chars must consume the whole value: "10" passes, while "10x" and "1.5" fail.
        auto [end, error] = std::from_chars(first, last, priority);
        if (error != std::errc() || end != last)
            fail(lang::Format("Line {0}: Malformed value '{1}' for property!", valueToken.line, value));
        m_target.setPriority(priority);
    } else if (name == "sort") {
        static const char* const MODES[] = {"none", "backtofront", "fronttoback", "insideout", "outsidein"};
        // The index m is cast to Shader::SortMode, so MODES must list the modes in the enum's
        // order.
        for (int m = 0; m < 5; ++m) {
            if (value == MODES[m]) {
                m_target.setSortMode(static_cast<Shader::SortMode>(m));
                return;
            }
        }
        fail(lang::Format("Unknown sort mode {0}", value));
    } else {
        fail(lang::Format("Unknown property for shader: {0}", name));
    }
}

// A property is exactly four tokens, name = value ;, so a value is a single token without blanks.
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
    // Outside a pass it is a shader property. Inside a pass, VertexShader and PixelShader name
    // files relative to the effect's directory and compile with the directives of every open
    // scope, while other keys go to the pass's render state.
    if (!inPass) {
        applyShaderProperty(name.text, value);
        return;
    }
    if (name.text == "VertexShader" || name.text == "PixelShader") {
        lang::String file = GL_TextLoader::directoryOf(m_path) + value.text;
        m_target.compileProgram(name.text == "VertexShader", file, directivesInForce());
    } else {
        m_target.setPassState(name.text, value.text);
    }
}

void GL_EffectParser::parse() {
    enum State { FILE_LEVEL, IN_TECHNIQUE, IN_PASS };
    State state = FILE_LEVEL;
    // The file-level scope, which is never removed.
    m_directives.add(lang::Array<lang::String>());
    while (m_i < m_tokens.size()) {
        // In every state, directives are handled before the state's own tokens.
        if (directive())
            continue;
        const Token& t = m_tokens[m_i];
        switch (state) {
        case FILE_LEVEL:
            if (t.text == "technique") {
                ++m_i;
                openBlock("technique");
                m_target.addTechnique(m_tokens[m_i - 2].text);
                state = IN_TECHNIQUE;
            } else if (t.text == "}") {
                fail(lang::Format("Line {0}: Unexpected '{1}' encountered", t.line, t.text));
            } else {
                // Any other token at file level starts a shader property.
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
                m_target.addPass(m_tokens[m_i - 2].text);
                state = IN_PASS;
            } else {
                fail(lang::Format("Line {0}: Unexpected token '{1}', expecting 'pass'", t.line, t.text));
            }
            break;
        case IN_PASS:
            if (t.text == "}") {
                // A pass must have both programs before it is linked at its closing brace.
                if (!m_target.passHasProgram(true))
                    fail(lang::Format("Line {0}: Pass missing vertex shader!", t.line));
                if (!m_target.passHasProgram(false))
                    fail(lang::Format("Line {0}: Pass missing pixel shader!", t.line));
                m_target.linkPass();
                ++m_i;
                m_directives.remove(m_directives.size() - 1);
                state = IN_TECHNIQUE;
            } else {
                property(true);
            }
            break;
        }
    }
    // A technique or pass still open at the end of the text fails.
    if (state != FILE_LEVEL)
        fail("Unexpected EOF while parsing file");
}

} // namespace gr
