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

void showErrorBox(const char* text, const char* caption, SDL_Window* parent, ShowMessageBoxFunction show) {
    // The text goes to stderr in any case, so that a game started from a
    // terminal keeps it there; the box offers it for the clipboard, as its
    // own text cannot be selected.
    std::fprintf(stderr, "%s\n%s\n", caption, text);
    std::fflush(stderr);
    if (isHeadless())
        return;
    enum { COPY, CLOSE };
    const SDL_MessageBoxButtonData buttons[] = {
        {0, COPY, "Copy text"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, CLOSE, "OK"},
    };
    SDL_MessageBoxData data;
    SDL_zero(data);
    data.flags = SDL_MESSAGEBOX_ERROR;
    data.window = parent;
    data.title = caption;
    data.message = text;
    data.numbuttons = 2;
    data.buttons = buttons;
    int chosen = CLOSE;
    // The box comes back after a copy, until it is closed; without a
    // clipboard (no video system) there is nothing more to offer.
    while (show(&data, &chosen) == 0 && chosen == COPY) {
        if (SDL_SetClipboardText(text) != 0)
            break;
    }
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
