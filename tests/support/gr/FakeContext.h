// A rendering context that draws nothing and records what it was asked to do.
#pragma once

#include "gr/Context.h"

namespace framework_test {

// Reports a chosen renderer type and readiness, remembers the last clear colour and counts
// presents; it starts at 320 x 200.
class FakeContext : public gr::Context {
public:
    explicit FakeContext(gr::RendererType type = gr::RENDERER_GL2) : m_type(type) { setSize(320, 200); }

    void beginScene() override {}
    void endScene() override {}
    void clear(uint32_t colour, bool, bool, bool) override { lastClear = colour; }
    void present() override {
        // Runs the base class's finishFrame on each present, then counts it.
        finishFrame();
        ++presents;
    }
    gr::RendererType rendererType() const override { return m_type; }
    bool isReady() const override { return ready; }

    bool ready = true;
    int presents = 0;
    uint32_t lastClear = 0;

protected:
    std::vector<uint8_t> readBackBuffer(int* width, int* height) override {
        *width = 1;
        *height = 1;
        // A one-pixel back buffer in R, G, B, A byte order: lastClear 0x336699 reads back as 0x33,
        // 0x66, 0x99, 255.
        return {uint8_t(lastClear >> 16), uint8_t(lastClear >> 8), uint8_t(lastClear), 255};
    }

private:
    gr::RendererType m_type;
};

} // namespace framework_test
