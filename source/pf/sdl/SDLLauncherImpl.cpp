// Opens addresses with the desktop's handler (xdg-open through SDL).
#include "pf/LauncherImpl.h"

#include "lang/Debug.h"

#include <SDL.h>

namespace pf {

namespace {

class SDLLauncherImpl : public LauncherImpl {
public:
    bool open(const lang::String& address) override {
        // Whether a handler took the address cannot be seen from here, so a
        // failure is only logged.
        if (SDL_OpenURL(address.c_str()) != 0)
            lang::debugPrint("pf: opening %s failed: %s\n", address.c_str(), SDL_GetError());
        return true;
    }
};

} // namespace

lang::Ptr<LauncherImpl> LauncherImpl::create() { return new SDLLauncherImpl(); }

} // namespace pf
