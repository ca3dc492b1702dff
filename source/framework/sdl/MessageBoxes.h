// Message boxes, and their stand-in for runs without a screen.
#pragma once

#include "lang/Throwable.h"

#include <SDL_messagebox.h>

namespace framework {

// True when TARVENHOLT_HEADLESS=1 or no display is set: boxes then write their
// text to stderr and answer at once, so scripted runs never block.
bool isHeadless();

// Shows a box and reports the button chosen, as SDL_ShowMessageBox does.
using ShowMessageBoxFunction = int (*)(const SDL_MessageBoxData* data, int* buttonId);

// An error box: its text also goes to stderr, and a "Copy text" button puts
// it on the clipboard. Tests answer in place of a player through show.
void showErrorBox(const char* text, const char* caption, SDL_Window* parent,
                  ShowMessageBoxFunction show = SDL_ShowMessageBox);

// The Abort/Retry/Ignore box; Ignore when headless or when no box can be shown.
lang::MessageBoxAnswer showAbortRetryIgnoreBox(const char* text, const char* caption);

// Makes lang's exception reports use showAbortRetryIgnoreBox.
void installMessageBoxHandler();

} // namespace framework
