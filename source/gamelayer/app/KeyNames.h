// The names under which the scripts see the 89 key codes in keyPressed,
// keyReleased and keyHold.
#pragma once

class KeyNames {
public:
    static constexpr int COUNT = 89;
    // Codes without a desktop key; the volume keys still work through them.
    static constexpr int VOLUME_UP = 82;
    static constexpr int VOLUME_DOWN = 83;
    // The name of code 0..COUNT-1; null for any other code.
    static const char* name(int code);
    // All COUNT names, in code order.
    static const char* const* names();
};
