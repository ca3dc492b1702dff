// A stand-in application until the game's own takes over: it clears each frame
// to a background colour and reports every event through debugPrint.
#pragma once

#include "framework/App.h"

#include <cstdint>

namespace framework {

class LogApp : public App {
public:
    // Opaque A8R8G8B8 colour the frames are cleared to.
    static constexpr uint32_t BACKGROUND = 0xFF284870;

    explicit LogApp(OSInterface* os);

    void update(float dt, gr::Context* context, int flags) override;
    void keyPressed(int code) override;
    void keyReleased(int code) override;
    void orientationChanged() override;
    void sizeChanged() override;
    void pointerMoved(float x, float y) override;
    void wheel(int notches) override;
    void activationChanged(bool active) override;
    bool audioActivationChanged(bool active) override;

    int frames() const { return m_frames; }

private:
    int m_frames = 0;
};

} // namespace framework
