// The abstract rendering device the main loop clears, draws and presents through.
#pragma once

#include "lang/Object.h"

#include <cstdint>
#include <vector>

namespace gr {

// Renderer kinds; the value is the code used in configuration lists.
enum RendererType {
    RENDERER_DX = 0,
    RENDERER_EGL = 1,
    RENDERER_PSP = 2,
    RENDERER_SW = 3,
    RENDERER_N3D = 4,
    RENDERER_GLES2 = 5,
    RENDERER_GL1 = 6,
    RENDERER_GL2 = 7,
    RENDERER_COUNT = 8
};

// The part of the rendering context that the start-up code and the main loop
// use. Colours are A8R8G8B8 values.
class Context : public lang::Object {
public:
    Context();
    ~Context() override;

    virtual void beginScene() = 0;
    virtual void endScene() = 0;
    virtual void clear(uint32_t colour, bool clearColour = true, bool clearDepth = true,
                       bool clearStencil = true) = 0;
    // Shows the back buffer.
    virtual void present() = 0;

    // Logical size: the back buffer's sides swapped when the orientation is 1 or 3.
    int width() const;
    int height() const;
    int displayWidth() const { return m_displayWidth; }
    int displayHeight() const { return m_displayHeight; }
    int orientation() const { return m_orientation; }
    // Seconds of game time accumulated by the main loop.
    float time() const { return m_time; }
    virtual RendererType rendererType() const = 0;
    // The main loop skips the frame while this is false.
    virtual bool isReady() const { return true; }

    virtual void setSize(int width, int height);
    void setDisplaySize(int width, int height);
    virtual void setOrientation(int orientation);
    void setTime(float seconds) { m_time = seconds; }

    // Screenshots: while capture is on, present() keeps a copy of each frame
    // before showing it. The copy is rows of R, G, B, A bytes, top row first;
    // empty until a frame was presented with capture on.
    void setFrameCapture(bool on) { m_capture = on; }
    const std::vector<uint8_t>& capturedFrame(int* width, int* height) const;

protected:
    // Implementations call this in present() before the buffers swap.
    void captureFrame();
    // The back buffer in the layout of capturedFrame.
    virtual std::vector<uint8_t> readBackBuffer(int* width, int* height) = 0;

    int m_backWidth = 0;
    int m_backHeight = 0;

private:
    int m_displayWidth = 0;
    int m_displayHeight = 0;
    int m_orientation = 0;
    float m_time = 0;
    bool m_capture = false;
    std::vector<uint8_t> m_frame;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
};

} // namespace gr
