/*
 * Translates an SDL scancode into the game's key code by physical position. Letters, top-row
 * digits, keypad digits and function keys are contiguous ranges mapped by offset; the remaining
 * keys go through a switch, and anything else gives KEY_NONE.
 */
#include "framework/sdl/KeyMap.h"

#include "framework/App.h"

namespace framework {

int keyCodeForScancode(SDL_Scancode sc) {
    // Offsets from KEY_A need KEY_A..KEY_Z to be contiguous in the same order; SDL_SCANCODE_C, two
    // past A, gives KEY_A + 2.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return KEY_A + (sc - SDL_SCANCODE_A);
    // SDL orders the top row 1..9, 0.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return KEY_0 + 1 + (sc - SDL_SCANCODE_1);
    if (sc == SDL_SCANCODE_0)
        return KEY_0;
    // Keypad digits give the same codes as the top row, so the game cannot tell them apart; KP_3,
    // two past KP_1, gives KEY_0 + 3.
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return KEY_0 + 1 + (sc - SDL_SCANCODE_KP_1);
    if (sc == SDL_SCANCODE_KP_0)
        return KEY_0;
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return KEY_F1 + (sc - SDL_SCANCODE_F1);
    // Left and right modifiers, and both Enter keys, each collapse into one code below.
    switch (sc) {
    case SDL_SCANCODE_PAGEDOWN:
        return KEY_PAGEDOWN;
    case SDL_SCANCODE_PAGEUP:
        return KEY_PAGEUP;
    case SDL_SCANCODE_HOME:
        return KEY_HOME;
    case SDL_SCANCODE_END:
        return KEY_END;
    case SDL_SCANCODE_INSERT:
        return KEY_INSERT;
    case SDL_SCANCODE_DELETE:
        return KEY_DELETE;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return KEY_RETURN;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
        return KEY_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
        return KEY_CONTROL;
    case SDL_SCANCODE_TAB:
        return KEY_TAB;
    case SDL_SCANCODE_SPACE:
        return KEY_SPACE;
    case SDL_SCANCODE_BACKSPACE:
        return KEY_BACKSPACE;
    case SDL_SCANCODE_PAUSE:
        return KEY_PAUSE;
    case SDL_SCANCODE_ESCAPE:
        return KEY_ESCAPE;
    case SDL_SCANCODE_LEFT:
        return KEY_LEFT;
    case SDL_SCANCODE_RIGHT:
        return KEY_RIGHT;
    case SDL_SCANCODE_UP:
        return KEY_UP;
    case SDL_SCANCODE_DOWN:
        return KEY_DOWN;
    case SDL_SCANCODE_KP_MULTIPLY:
        return KEY_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS:
        return KEY_ADD;
    case SDL_SCANCODE_KP_MINUS:
        return KEY_SUBTRACT;
    case SDL_SCANCODE_KP_DIVIDE:
        return KEY_DIVIDE;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
        return KEY_ALT;
    default:
        return KEY_NONE;
    }
}

} // namespace framework
