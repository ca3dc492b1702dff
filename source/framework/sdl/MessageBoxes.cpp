#include "framework/sdl/MessageBoxes.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace framework {

bool isHeadless() {
    const char* headless = std::getenv("TARVENHOLT_HEADLESS");
    if (headless && std::strcmp(headless, "1") == 0)
        return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x11 && *x11) && !(wayland && *wayland);
}

void showErrorBox(const char* text, const char* caption, SDL_Window* parent) {
    if (!isHeadless() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, parent) == 0)
        return;
    std::fprintf(stderr, "%s\n%s\n", caption, text);
    std::fflush(stderr);
}

lang::MessageBoxAnswer showAbortRetryIgnoreBox(const char* text, const char* caption) {
    if (!isHeadless()) {
        const SDL_MessageBoxButtonData buttons[] = {
            {0, 0, "Abort"},
            {0, 1, "Retry"},
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "Ignore"},
        };
        SDL_MessageBoxData data;
        SDL_zero(data);
        data.flags = SDL_MESSAGEBOX_ERROR;
        data.title = caption;
        data.message = text;
        data.numbuttons = 3;
        data.buttons = buttons;
        int chosen = -1;
        if (SDL_ShowMessageBox(&data, &chosen) == 0) {
            if (chosen == 0)
                return lang::MessageBoxAnswer::Abort;
            if (chosen == 1)
                return lang::MessageBoxAnswer::Retry;
            return lang::MessageBoxAnswer::Ignore;
        }
    }
    std::fprintf(stderr, "%s\n%s\n", caption, text);
    std::fflush(stderr);
    return lang::MessageBoxAnswer::Ignore;
}

void installMessageBoxHandler() { lang::setMessageBoxHandler(showAbortRetryIgnoreBox); }

} // namespace framework
