/*
 * Decodes a canonical Huffman block of 16-bit values from an NTX stream. Input buffers the stream
 * in reads of up to 4096 bytes and hands out single bytes and little-endian 16- and 32-bit words,
 * throwing the short-read message when the stream yields nothing. unpackNtx reads, in order, a
 * table of (code length, symbol count) entries, the symbols of each entry, a 32-bit count of code
 * bits, and then the bits themselves. It rebuilds the code from the lengths alone before decoding.
 */
#include "img/NtxUnpacker.h"

#include "io/InputStream.h"
#include "lang/Throwable.h"

#include <algorithm>

namespace img {

namespace {

class Input {
public:
    Input(io::InputStream* in, const lang::String& name) : m_in(in), m_name(name) {}

    void read(void* buffer, int bytes) {
        uint8_t* p = static_cast<uint8_t*>(buffer);
        while (bytes > 0) {
            if (m_pos == m_end)
                fill(bytes);
            int n = std::min(bytes, m_end - m_pos);
            std::copy(m_buf + m_pos, m_buf + m_pos + n, p);
            m_pos += n;
            p += n;
            bytes -= n;
        }
    }
    uint8_t byte() {
        if (m_pos == m_end)
            fill(1);
        return m_buf[m_pos++];
    }
    uint32_t u16() {
        uint8_t b[2];
        read(b, 2);
        return static_cast<uint32_t>(b[0] | b[1] << 8);
    }
    uint32_t u32() {
        uint8_t b[4];
        read(b, 4);
        return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
               static_cast<uint32_t>(b[3]) << 24;
    }

private:
    io::InputStream* m_in;
    // Held by reference, so the caller's name must outlive the Input, as it does inside unpackNtx.
    const lang::String& m_name;
    uint8_t m_buf[4096];
    int m_pos = 0;
    int m_end = 0;

    // Reads only as far as the block may reach; what follows it is not ours.
    void fill(int wanted) {
        int n = m_in->read(m_buf, static_cast<int>(sizeof(m_buf)));
        if (n <= 0)
            throw lang::IOException(
                lang::Format("Failed to read {0} bytes from {1}", static_cast<double>(wanted), m_name));
        m_pos = 0;
        m_end = n;
    }
};

[[noreturn]] void corrupted(const lang::String& name) {
    throw lang::IOException(lang::Format("NTX file {0} is corrupted", name));
}

} // namespace

void unpackNtx(io::InputStream* in, const lang::String& name, int64_t values, std::vector<uint8_t>& out) {
    Input input(in, name);
    int k = input.byte();
    int lengths[256];
    uint32_t counts[256];
    int64_t symbolCount = 0;
    for (int i = 0; i < k; ++i) {
        lengths[i] = input.byte();
        counts[i] = input.u16();
        // Lengths must run from 1 to NTX_MAX_CODE_LENGTH and never fall, because the canonical
        // code is built by only lengthening as entries go.
        if (lengths[i] < 1 || lengths[i] > NTX_MAX_CODE_LENGTH || (i > 0 && lengths[i] < lengths[i - 1]))
            corrupted(name);
        symbolCount += counts[i];
    }
    // With no symbols no code can match, so any requested value would fail to decode.
    if (symbolCount == 0 && values > 0)
        corrupted(name);

    // Per code length: the first canonical code and where its symbols start.
    uint64_t firstCode[NTX_MAX_CODE_LENGTH + 2] = {};
    uint32_t lengthCount[NTX_MAX_CODE_LENGTH + 2] = {};
    uint32_t firstIndex[NTX_MAX_CODE_LENGTH + 2] = {};
    std::vector<uint16_t> symbols;
    symbols.reserve(static_cast<size_t>(symbolCount));
    uint64_t code = 0;
    int previousLength = 0;
    for (int i = 0; i < k; ++i) {
        int len = lengths[i];
        if (counts[i] == 0)
            continue;
        // A length may span several entries (counts are 16-bit); they form one
        // group whose codes follow the symbol values.
        bool sameLength = len == previousLength;
        if (!sameLength) {
            if (previousLength)
                code <<= (len - previousLength);
            firstCode[len] = code;
            firstIndex[len] = static_cast<uint32_t>(symbols.size());
        }
        for (uint32_t j = 0; j < counts[i]; ++j)
            symbols.push_back(static_cast<uint16_t>(input.u16()));
        // Re-sorting from the group's start keeps a length's symbols in value order across all the
        // entries sharing that length.
        std::sort(symbols.begin() + firstIndex[len], symbols.end());
        lengthCount[len] += counts[i];
        code += counts[i];
        // More codes than the length has room for: not a prefix code.
        if (code > (uint64_t(1) << len))
            corrupted(name);
        previousLength = len;
    }

    uint32_t bitCount = input.u32();
    // The reservation is capped at 1 MiB, so a large claimed count costs memory only as values are
    // actually decoded.
    out.reserve(out.size() + static_cast<size_t>(std::min<int64_t>(values * 2, 1 << 20)));
    uint32_t bitsUsed = 0;
    uint8_t current = 0;
    for (int64_t v = 0; v < values; ++v) {
        uint64_t c = 0;
        int len = 0;
        for (;;) {
            if (bitsUsed >= bitCount)
                corrupted(name);
            if ((bitsUsed & 7) == 0)
                current = input.byte();
            // Bits come from the least significant end of each byte; codes are
            // matched from their most significant bit.
            c = c << 1 | ((current >> (bitsUsed & 7)) & 1);
            ++bitsUsed;
            ++len;
            // This also keeps c within 32 bits of the 64-bit accumulator.
            if (len > NTX_MAX_CODE_LENGTH)
                corrupted(name);
            // A code of length len matches when it falls within that length's run of lengthCount
            // codes starting at firstCode; its offset indexes the sorted symbols, and the value is
            // written low byte first.
            if (lengthCount[len] && c >= firstCode[len] && c - firstCode[len] < lengthCount[len]) {
                uint16_t s = symbols[firstIndex[len] + static_cast<uint32_t>(c - firstCode[len])];
                out.push_back(static_cast<uint8_t>(s));
                out.push_back(static_cast<uint8_t>(s >> 8));
                break;
            }
        }
    }
}

} // namespace img
