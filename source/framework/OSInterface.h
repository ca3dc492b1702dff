// The application's view of the operating system: window size, fullscreen,
// mouse capture and cursors.
#pragma once

#include "lang/String.h"

namespace framework {

class OSInterface {
public:
    virtual ~OSInterface() {}

    // Prefix of every data path; empty on the desktop.
    virtual lang::String basePath() const = 0;
    // Resizes the window so that its client area becomes width x height,
    // keeping its top-left corner.
    virtual void setResolution(int width, int height) = 0;
    // 0-3 quarter turns of the logical screen against the window.
    virtual void setOrientation(int orientation) = 0;
    // Lets the system dim or lock the screen while no game runs; the desktop ignores it.
    virtual void setIdleAllowed(bool allowed) = 0;
    virtual void activate() = 0;
    virtual void deactivate() = 0;
    virtual void setFullscreen(bool on) = 0;
    virtual bool isFullscreen() const = 0;
    // While captured, the pointer is hidden, kept in the window and reported
    // relative to the window centre.
    virtual bool captureMouse(bool on) = 0;
    virtual bool isMouseCaptured() const = 0;
    // name is "EMPTY", "DEFAULT", a cursor set before, or an image file.
    // Returns the name of the cursor shown before. Throws lang::Exception when
    // the cursor cannot be loaded.
    virtual lang::String setCursor(const lang::String& name) = 0;
};

} // namespace framework
