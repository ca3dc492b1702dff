// Whole-file reading of the engine's encrypted data: scripts, definition files
// and saved tables are AES-256-CBC over the complete file, with no header.
#pragma once

#include "lang/Array.h"
#include "lang/String.h"

#include <cstdint>

namespace io {
class InputStream;
}

class EncryptedFile {
public:
    // Every byte the stream still holds.
    static lang::Array<uint8_t> readAll(io::InputStream* in);

    // Reads path through the file streams (so an installed bundle applies) and
    // decrypts it with key (32 bytes). Throws the stream's IOException or the
    // cipher's "Decryption failed" Exception.
    static lang::Array<uint8_t> readDecrypted(const lang::String& path, const uint8_t* key);
};
