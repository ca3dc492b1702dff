// Opening an MP3 decoder over arbitrary bytes, then decoding from a position
// the input picks and from the start: every call must return (the end of the
// stream ends every search) and never deliver more than asked for.
#include "audio/AudioReader.h"
#include "io/ByteArrayInputStream.h"
#include "lang/Throwable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 1 << 18)
        return 0;
    io::ByteArrayInputStream in(data + 2, static_cast<int>(size - 2));
    try {
        audio::AudioReader reader(&in, audio::AudioReader::KIND_MP3);
        if (reader.dataSize() != -1 || reader.channels() < 1 || reader.samplesPerSecond() < 1)
            __builtin_trap();
        std::vector<uint8_t> buffer(8192);
        int64_t positions[] = {0, static_cast<int64_t>(data[0] << 8 | data[1]) * 13, 4096, 0};
        for (int64_t position : positions) {
            int got = reader.readAt(buffer.data(), position, static_cast<int>(buffer.size()));
            if (got < 0 || got > static_cast<int>(buffer.size()))
                __builtin_trap();
        }
    } catch (const lang::Throwable&) {
    }
    return 0;
}
