// decryptPadded on arbitrary bytes: the first 32 bytes are the key, the rest
// the data. A refusal must be an Exception, an accepted file must lose only
// its padding, the portable and the processor's AES must agree, and
// encrypting the result again must decrypt to the same text.

#include "lang/BlockCipher.h"
#include "lang/Throwable.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

bool decrypt(lang::BlockCipher& cipher, const uint8_t* key, const uint8_t* data, int size,
             lang::Array<uint8_t>& plain) {
    try {
        plain = cipher.decryptPadded(key, data, size);
        return true;
    } catch (const lang::Exception&) {
        return false;
    }
}

bool same(const lang::Array<uint8_t>& a, const lang::Array<uint8_t>& b) {
    return a.size() == b.size() &&
           (a.size() == 0 || std::memcmp(a.data(), b.data(), static_cast<size_t>(a.size())) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t keySize = lang::BlockCipher::KEY_SIZE;
    if (size < keySize || size > keySize + (1 << 16))
        return 0;
    const uint8_t* key = data;
    const uint8_t* bytes = data + keySize;
    const int length = static_cast<int>(size - keySize);

    lang::BlockCipher cipher;
    lang::Array<uint8_t> plain;
    bool hardware = lang::BlockCipher::setHardwareEnabled(false);
    lang::Array<uint8_t> portable;
    bool portableOk = decrypt(cipher, key, bytes, length, portable);
    lang::BlockCipher::setHardwareEnabled(hardware);
    lang::BlockCipher other;
    bool ok = decrypt(other, key, bytes, length, plain);
    if (ok != portableOk || (ok && !same(plain, portable)))
        __builtin_trap();
    if (!ok)
        return 0;

    // Only the padding (1 to 16 bytes) goes.
    int removed = length - plain.size();
    if (removed < 1 || removed > lang::BlockCipher::BLOCK_SIZE || length % lang::BlockCipher::BLOCK_SIZE != 0)
        __builtin_trap();

    lang::Array<uint8_t> again = cipher.encryptPadded(key, plain.data(), plain.size());
    lang::Array<uint8_t> back;
    if (again.size() != length || !decrypt(cipher, key, again.data(), again.size(), back) || !same(back, plain))
        __builtin_trap();
    return 0;
}
