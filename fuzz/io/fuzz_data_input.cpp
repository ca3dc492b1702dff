// DataInputStream string and value reads over arbitrary bytes. The first byte
// picks the capacity for readUTF into a caller buffer; the rest is the stream,
// read by a sequence of operations chosen from the stream itself.

#include "io/ByteArrayInputStream.h"
#include "io/DataInputStream.h"
#include "lang/Throwable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16)
        return 0;
    int capacity = data[0] + 1;
    io::ByteArrayInputStream mem(data + 1, static_cast<int>(size - 1));
    io::DataInputStream in(&mem);
    std::vector<char> buffer(static_cast<size_t>(capacity));
    try {
        for (int step = 0; step < 256 && in.available() > 0; ++step) {
            int before = in.bytesConsumed();
            switch (static_cast<uint8_t>(in.readByte()) % 8) {
            case 0:
                (void)in.readUTF();
                break;
            case 1:
                (void)in.readUTF(buffer.data(), capacity);
                break;
            case 2:
                (void)in.readString(in.readByte());
                break;
            case 3:
                (void)in.readInt();
                break;
            case 4:
                (void)in.readShort();
                break;
            case 5:
                (void)in.readFloat();
                break;
            case 6:
                (void)in.readDouble();
                break;
            case 7:
                (void)in.skip(in.readByte());
                break;
            }
            if (in.bytesConsumed() <= before || in.bytesConsumed() > static_cast<int>(size - 1))
                __builtin_trap();
        }
    } catch (const lang::Throwable&) {
    }
    return 0;
}
