// Creates the rendering context from the configured list of renderers.
#pragma once

#include "gr/Context.h"
#include "lang/Array.h"

#include <functional>

namespace framework {

class RendererFactory {
public:
    // Builds the context of one renderer code; throws when it cannot.
    using Creator = std::function<lang::Ptr<gr::Context>(int code)>;

    explicit RendererFactory(Creator creator) : m_creator(std::move(creator)) {}

    // Tries the codes in order ("gl2" then "gl1" when the list is empty) and
    // returns the first context made. When none can be made, throws
    // lang::GraphicsException with one paragraph per renderer saying why.
    lang::Ptr<gr::Context> create(const lang::Array<int>& preference) const;

private:
    Creator m_creator;
};

} // namespace framework
