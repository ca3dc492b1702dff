// Fuzzes the ntx reader.
#include "FuzzImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzImage(data, size, io::FILEFORMAT_NTX);
}
