// One pass of an effect technique: render states and a linked program.
#pragma once

#include "gr/gl/GL_RenderState.h"
#include "gr/gl/GL_Shader_Platform.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace gr {

// The constructor always creates the program object and nothing else sets the member, so program()
// does not return null. The non-const renderState() lets loading code write the states of a pass
// it has already created.
class GL_Pass : public lang::Object {
public:
    explicit GL_Pass(const lang::String& name) : m_name(name), m_program(new GL_Shader_Platform()) {}

    const lang::String& name() const { return m_name; }
    GL_RenderState& renderState() { return m_state; }
    const GL_RenderState& renderState() const { return m_state; }
    GL_Shader_Platform* program() const { return m_program.get(); }

private:
    lang::String m_name;
    GL_RenderState m_state;
    lang::Ptr<GL_Shader_Platform> m_program;
};

// A named, ordered list of passes; GL_Shader::begin returns its pass count, and beginPass indexes
// into it.
class GL_Technique : public lang::Object {
public:
    explicit GL_Technique(const lang::String& name) : m_name(name) {}

    const lang::String& name() const { return m_name; }
    lang::Array<lang::Ptr<GL_Pass>>& passes() { return m_passes; }
    const lang::Array<lang::Ptr<GL_Pass>>& passes() const { return m_passes; }

private:
    lang::String m_name;
    lang::Array<lang::Ptr<GL_Pass>> m_passes;
};

} // namespace gr
