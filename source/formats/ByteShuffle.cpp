// Byte-permuting pixel conversions, one instance per pair of byte formats.
#include "formats/ByteShuffle.h"

#include <array>
#include <cstring>
#include <utility>

namespace gr {

namespace {

using SF = SurfaceFormat;

constexpr SF::SurfaceFormatType BYTE_FORMATS[] = {
    SF::SURFACE_R8G8B8,   SF::SURFACE_B8G8R8,   SF::SURFACE_A8R8G8B8,
    SF::SURFACE_X8R8G8B8, SF::SURFACE_X8B8G8R8, SF::SURFACE_A8B8G8R8,
};
constexpr int COUNT = sizeof BYTE_FORMATS / sizeof BYTE_FORMATS[0];

// Channel masks of the byte formats, repeated from the format table so that
// the byte maps are known at compile time; the formats tests compare every
// pair with the general converter, which reads the table.
struct Masks {
    int bytes;
    uint32_t channel[4]; // r, g, b, a
};

constexpr Masks masksOf(SF::SurfaceFormatType t) {
    switch (t) {
    case SF::SURFACE_R8G8B8:
        return {3, {0xFF0000, 0xFF00, 0xFF, 0}};
    case SF::SURFACE_B8G8R8:
        return {3, {0xFF, 0xFF00, 0xFF0000, 0}};
    case SF::SURFACE_A8R8G8B8:
        return {4, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}};
    case SF::SURFACE_X8R8G8B8:
        return {4, {0xFF0000, 0xFF00, 0xFF, 0}};
    case SF::SURFACE_X8B8G8R8:
        return {4, {0xFF, 0xFF00, 0xFF0000, 0}};
    default:
        return {4, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}};
    }
}

constexpr int byteOf(uint32_t mask) {
    for (int b = 0; b < 4; ++b)
        if (mask == 0xFFu << (8 * b))
            return b;
    return -1;
}

// For each destination byte, the source byte it takes, or -1 for 0xFF: an
// unused destination byte is all ones, and a missing source alpha is opaque.
struct ByteMap {
    int from[4];
};

constexpr ByteMap byteMap(SF::SurfaceFormatType src, SF::SurfaceFormatType dst) {
    Masks s = masksOf(src), d = masksOf(dst);
    ByteMap map{{-1, -1, -1, -1}};
    for (int c = 0; c < 4; ++c) {
        int to = byteOf(d.channel[c]);
        if (to >= 0)
            map.from[to] = byteOf(s.channel[c]);
    }
    return map;
}

// Destination byte K of a pixel whose source bytes are the low bytes of v.
template <int FROM, int K>
inline uint32_t pick(uint32_t v) {
    constexpr uint32_t mask = 0xFFu << (8 * K);
    if constexpr (FROM < 0)
        return mask;
    else if constexpr (FROM >= K)
        return (v >> (8 * (FROM - K))) & mask;
    else
        return (v << (8 * (K - FROM))) & mask;
}

template <int F0, int F1, int F2, int F3>
inline uint32_t permute(uint32_t v) {
    return pick<F0, 0>(v) | pick<F1, 1>(v) | pick<F2, 2>(v) | pick<F3, 3>(v);
}

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4); // little-endian hosts only, as the general converter
    return v;
}

inline uint32_t load24(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
}

inline void store24(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
}

// Three-byte pixels move four at a time as three 32-bit words, which keeps
// the loads and stores whole; the last n % 4 pixels go one by one.
template <int SB, int DB, int F0, int F1, int F2, int F3>
void shuffle(uint8_t* dst, const uint8_t* src, int n) {
    int i = 0;
    if constexpr (SB == 4 && DB == 4) {
        for (; i < n; ++i) {
            uint32_t v = permute<F0, F1, F2, F3>(load32(src + 4 * i));
            std::memcpy(dst + 4 * i, &v, 4);
        }
        return;
    } else if constexpr (SB == 3) {
        for (; i + 4 <= n; i += 4) {
            const uint8_t* s = src + 3 * i;
            uint32_t w0 = load32(s), w1 = load32(s + 4), w2 = load32(s + 8);
            uint32_t p[4] = {w0, w0 >> 24 | w1 << 8, w1 >> 16 | w2 << 16, w2 >> 8};
            for (uint32_t& v : p)
                v = permute<F0, F1, F2, F3>(v);
            if constexpr (DB == 4) {
                std::memcpy(dst + 4 * i, p, 16);
            } else {
                uint32_t out[3] = {(p[0] & 0xFFFFFF) | p[1] << 24, (p[1] >> 8 & 0xFFFF) | p[2] << 16,
                                   (p[2] >> 16 & 0xFF) | p[3] << 8};
                std::memcpy(dst + 3 * i, out, 12);
            }
        }
    } else {
        for (; i + 4 <= n; i += 4) {
            const uint8_t* s = src + 4 * i;
            uint32_t p[4] = {load32(s), load32(s + 4), load32(s + 8), load32(s + 12)};
            for (uint32_t& v : p)
                v = permute<F0, F1, F2, F3>(v);
            uint32_t out[3] = {(p[0] & 0xFFFFFF) | p[1] << 24, (p[1] >> 8 & 0xFFFF) | p[2] << 16,
                               (p[2] >> 16 & 0xFF) | p[3] << 8};
            std::memcpy(dst + 3 * i, out, 12);
        }
    }
    for (; i < n; ++i) {
        uint32_t v = permute<F0, F1, F2, F3>(SB == 4 ? load32(src + 4 * i) : load24(src + 3 * i));
        if constexpr (DB == 4)
            std::memcpy(dst + 4 * i, &v, 4);
        else
            store24(dst + 3 * i, v);
    }
}

template <int S, int D>
void shufflePair(uint8_t* dst, const uint8_t* src, int n) {
    constexpr SF::SurfaceFormatType from = BYTE_FORMATS[S], to = BYTE_FORMATS[D];
    constexpr ByteMap map = byteMap(from, to);
    shuffle<masksOf(from).bytes, masksOf(to).bytes, map.from[0], map.from[1], map.from[2], map.from[3]>(dst, src, n);
}

using Row = std::array<ByteShuffle, COUNT>;

template <int S, int... D>
constexpr Row shuffleRow(std::integer_sequence<int, D...>) {
    return {(S == D ? nullptr : &shufflePair<S, D>)...};
}

template <int... S>
constexpr std::array<Row, COUNT> shuffleTable(std::integer_sequence<int, S...>) {
    return {shuffleRow<S>(std::make_integer_sequence<int, COUNT>())...};
}

constexpr std::array<Row, COUNT> SHUFFLES = shuffleTable(std::make_integer_sequence<int, COUNT>());

int indexOf(SurfaceFormat f) {
    for (int i = 0; i < COUNT; ++i)
        if (f.type() == BYTE_FORMATS[i])
            return i;
    return -1;
}

} // namespace

ByteShuffle findByteShuffle(SurfaceFormat src, SurfaceFormat dst) {
    int s = indexOf(src), d = indexOf(dst);
    return s < 0 || d < 0 ? nullptr : SHUFFLES[s][d];
}

} // namespace gr
