// Which key code each physical key produces.
#pragma once

#include <SDL_scancode.h>

namespace framework {

// The key code of a scancode, KEY_NONE for keys the game does not know.
// Keys are taken by position, so the letter codes follow a US layout.
int keyCodeForScancode(SDL_Scancode scancode);

} // namespace framework
