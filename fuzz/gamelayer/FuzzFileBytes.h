// The bytes of an encrypted data file made from a fuzzer input: an even first
// byte encrypts the rest with the key, so the Lua text behind the cipher is
// what gets explored; an odd one takes the rest as the file itself.
#pragma once

#include "lang/Array.h"
#include "lang/BlockCipher.h"

#include <cstddef>
#include <cstdint>

namespace gamelayer_fuzz {

inline const uint8_t* key() {
    static const uint8_t KEY[lang::BlockCipher::KEY_SIZE] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3,
                                                             2, 3, 8, 4, 6, 2, 6, 4, 3, 3, 8, 3, 2, 7, 9, 5};
    return KEY;
}

inline lang::Array<uint8_t> fileBytes(const uint8_t* data, size_t size) {
    const uint8_t* rest = data + 1;
    const int length = static_cast<int>(size - 1);
    if ((data[0] & 1) == 0) {
        lang::BlockCipher cipher;
        return cipher.encryptPadded(key(), rest, length);
    }
    lang::Array<uint8_t> bytes;
    bytes.resize(length);
    for (int i = 0; i < length; ++i)
        bytes[i] = rest[i];
    return bytes;
}

} // namespace gamelayer_fuzz
