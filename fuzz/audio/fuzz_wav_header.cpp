// The WAV header parser over arbitrary bytes, then reads of the PCM at
// positions taken from the input's first bytes. A read may never deliver
// more than asked for nor run past the data it announced.
#include "audio/AudioReader.h"
#include "io/ByteArrayInputStream.h"
#include "lang/Throwable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 1 << 20)
        return 0;
    io::ByteArrayInputStream in(data + 4, static_cast<int>(size - 4));
    try {
        audio::AudioReader reader(&in, audio::AudioReader::KIND_PCM);
        int dataSize = reader.dataSize();
        if (dataSize < 0 || reader.dataStart() < 0 || reader.dataStart() + dataSize > static_cast<int>(size - 4))
            __builtin_trap();
        std::vector<uint8_t> buffer(4096);
        for (int i = 0; i < 4; ++i) {
            int64_t position = static_cast<int64_t>(data[i]) * 37 - 100;
            int wanted = 1 + data[(i + 1) % 4] * 16;
            int got = reader.readAt(buffer.data(), position, wanted);
            if (got < 0 || got > wanted || (got > 0 && position + got > dataSize))
                __builtin_trap();
        }
    } catch (const lang::Throwable&) {
    }
    return 0;
}
