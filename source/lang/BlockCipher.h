// AES-256 in CBC mode with an all-zero initial vector, and the padding of the
// engine's encrypted data files: n = (length + 16) rounded down to a multiple
// of 16 bytes; the last added byte holds n - length (1..16), the other added
// bytes hold the same value, or rand() values with random padding on. The
// output interoperates with `openssl enc -aes-256-cbc -iv 0...0 -K <key>`.
//
//   BlockCipher cipher;
//   Array<uint8_t> enc = cipher.encryptPadded(key, plain, plainLen);
//   Array<uint8_t> dec = cipher.decryptPadded(key, enc.data(), enc.size());
//
// The key schedule of the last key is kept, so one cipher reused for many
// files with one key expands it once. Not thread-safe; use one per thread.
#pragma once

#include "lang/Array.h"

#include <cstdint>

namespace lang {

class BlockCipher {
public:
    static constexpr int KEY_SIZE = 32;
    static constexpr int BLOCK_SIZE = 16;

    explicit BlockCipher(bool randomPadding = false);
    ~BlockCipher();

    void setRandomPadding(bool enabled) { m_randomPadding = enabled; }
    bool randomPadding() const { return m_randomPadding; }

    // key: KEY_SIZE bytes. Always returns a multiple of 16 bytes, at least 16.
    Array<uint8_t> encryptPadded(const uint8_t* key, const void* data, int length);
    // key: KEY_SIZE bytes. Throws Exception "Decryption failed: ..." when the
    // length is zero or not a multiple of 16, or the padding is not 1..16 bytes.
    Array<uint8_t> decryptPadded(const uint8_t* key, const void* data, int length);

    // True when the processor has AES instructions and they are in use.
    static bool hardwareAccelerated();
    // Lets tests and benchmarks force the portable code; returns the previous
    // setting. Hardware is used only where available.
    static bool setHardwareEnabled(bool enabled);

private:
    bool m_randomPadding;
    int m_keyState; // 0 none, 1 encryption schedule built, 2 decryption schedule built
    int m_nk, m_nr;
    uint8_t m_key[KEY_SIZE];
    // Round keys as big-endian words (4 per round), for the table code, and as
    // bytes in the layout the AES instructions take.
    uint32_t m_schedule[4 * 15];
    alignas(16) uint8_t m_hwSchedule[16 * 15];

    void prepare(const uint8_t* key, int state);
};

} // namespace lang
