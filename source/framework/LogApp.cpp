/*
 * Each update clears and presents one frame, counting only calls made with UPDATE_FRAME, and each
 * event handler prints one debugPrint line.
 */
#include "framework/LogApp.h"

#include "gr/Context.h"
#include "lang/Debug.h"

namespace framework {

LogApp::LogApp(OSInterface* os) : App(os) {}

void LogApp::update(float, gr::Context* context, int flags) {
    if (flags == UPDATE_FRAME)
        ++m_frames;
    // Colour, depth and stencil are cleared together, so each presented frame shows only
    // BACKGROUND.
    context->beginScene();
    context->clear(BACKGROUND, true, true, true);
    context->endScene();
    context->present();
}

void LogApp::keyPressed(int code) { lang::debugPrint("app: key pressed %d\n", code); }

void LogApp::keyReleased(int code) { lang::debugPrint("app: key released %d\n", code); }

void LogApp::orientationChanged() { lang::debugPrint("app: orientation changed\n"); }

void LogApp::sizeChanged() { lang::debugPrint("app: size changed\n"); }

void LogApp::pointerMoved(float x, float y) { lang::debugPrint("app: pointer %g %g\n", x, y); }

void LogApp::wheel(int notches) { lang::debugPrint("app: wheel %d\n", notches); }

void LogApp::activationChanged(bool active) {
    // The base handler runs first, then the change is logged.
    App::activationChanged(active);
    lang::debugPrint("app: %s\n", active ? "activated" : "deactivated");
}

bool LogApp::audioActivationChanged(bool active) {
    lang::debugPrint("app: audio %s\n", active ? "on" : "off");
    // Returns true for either state.
    return true;
}

} // namespace framework
