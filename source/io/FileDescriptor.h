#pragma once
// Where one bundled file's bytes lie.

#include "lang/String.h"

namespace io {

struct FileDescriptor {
    // Path of the file that holds the bytes, joined with the bundle's base
    // directory and normalised.
    lang::String dataFile;
    int offset = 0; // first byte inside the data file
    int size = 0;   // length in bytes
};

} // namespace io
