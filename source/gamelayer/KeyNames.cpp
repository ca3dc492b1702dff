/*
 * Maps key codes to the names scripts see. Code 0 is NONE, the letters follow from code 1, and
 * name() gives null for any code outside [0, COUNT).
 */
#include "gamelayer/KeyNames.h"

namespace {

// Indexed by key code, so the order of the entries is the key numbering. GameApp interns these
// same names, through names() and COUNT, as the keys of its key tables.
const char* const NAMES[KeyNames::COUNT] = {
    "NONE",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "PAGEDOWN", "PAGEUP", "HOME", "END", "INSERT", "DELETE",
    "RETURN", "SHIFT", "CONTROL", "TAB", "SPACE", "BACKSPACE", "PAUSE", "ESCAPE",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "LEFT", "RIGHT", "UP", "DOWN",
    "LBUTTON", "MBUTTON", "RBUTTON",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "MULTIPLY", "ADD", "SUBTRACT", "DIVIDE",
    "LEFTSOFT", "RIGHTSOFT", "MIDDLE", "ASTERISK", "HASH", "CLEAR", "EDIT", "SEND",
    "VOLUME_UP", "VOLUME_DOWN", "KEY_GAMING_A", "KEY_GAMING_B", "KEY_BACK", "KEY_MENU",
    "KEY_ALT",
};

} // namespace

const char* KeyNames::name(int code)
{
    // For example, name(1) is "A", while name(-1) and name(COUNT) are null.
    return code >= 0 && code < COUNT ? NAMES[code] : nullptr;
}

// Gives the whole table in code order, for callers that walk every code.
const char* const* KeyNames::names()
{
    return NAMES;
}
