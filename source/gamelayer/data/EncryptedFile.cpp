/*
 * Reads a stream to its end and decrypts the bytes with the padded block cipher. readDecrypted
 * joins both steps for a file path.
 */
#include "gamelayer/data/EncryptedFile.h"

#include "io/FileInputStream.h"
#include "lang/BlockCipher.h"

#include <cstring>

lang::Array<uint8_t> EncryptedFile::readAll(io::InputStream* in) {
    lang::Array<uint8_t> bytes;
    // available() only sizes the first reservation. Reading goes on in 4096-byte pieces until read
    // returns 0 or less.
    int expected = in->available();
    bytes.reserve(expected > 0 ? expected : 4096);
    uint8_t piece[4096];
    for (;;) {
        int got = in->read(piece, sizeof piece);
        if (got <= 0)
            break;
        int at = bytes.size();
        bytes.resize(at + got);
        std::memcpy(bytes.data() + at, piece, static_cast<size_t>(got));
    }
    return bytes;
}

lang::Array<uint8_t> EncryptedFile::readDecrypted(const lang::String& path, const uint8_t* key) {
    io::FileInputStream in(path);
    lang::Array<uint8_t> data = readAll(&in);
    lang::BlockCipher cipher;
    return cipher.decryptPadded(key, data.data(), data.size());
}
