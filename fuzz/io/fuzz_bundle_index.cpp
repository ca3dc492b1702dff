// Bundle index text: any bytes must load or throw an engine exception.

#include "io/FileBundle.h"
#include "lang/Throwable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20)
        return 0;
    io::FileBundle bundle;
    try {
        bundle.loadFromText("base/dir", reinterpret_cast<const char*>(data), static_cast<int>(size));
        for (const auto& entry : {"base/dir/a", "base/dir/x.dat"}) {
            if (const io::FileDescriptor* fd = bundle.find(entry))
                (void)fd->dataFile.length();
        }
    } catch (const lang::Throwable&) {
    }
    return 0;
}
