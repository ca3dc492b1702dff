/*
 * Builds NTX texture files. An RGBA image, with its box-filtered halvings down to 1 x 1 when
 * mipmaps are on, is converted into the chosen surface format. The levels are concatenated behind
 * a 14-byte little-endian header. With compression, packNtx codes that data as 16-bit symbols. It
 * gets length-limited Huffman lengths from codeLengths, assigns canonical codes, then writes the
 * table and the bit stream.
 */
#include "NtxWriter.h"

#include "lang/Throwable.h"

#include <algorithm>
#include <queue>

namespace tvhtool {

namespace {

// The decoder accepts codes of up to 32 bits; staying well below keeps the
// encoder's 64-bit accumulator simple.
constexpr int MAX_LENGTH = 24;

// Low byte first; bits above 16 are dropped.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Huffman code lengths for the used symbols; frequencies are flattened until
// no code is longer than MAX_LENGTH.
std::vector<int> codeLengths(std::vector<uint64_t> freq) {
    // Indexed by symbol; unused symbols keep length 0.
    std::vector<int> length(freq.size(), 0);
    for (;;) {
        struct Node {
            uint64_t weight;
            int index;
        };
        auto heavier = [](const Node& a, const Node& b) { return a.weight > b.weight; };
        std::priority_queue<Node, std::vector<Node>, decltype(heavier)> queue(heavier);
        std::vector<int> parent;
        // Leaves get node ids 0..k-1 in ascending symbol order. parent is -1 for the root and for
        // nodes not yet merged.
        for (size_t s = 0; s < freq.size(); ++s) {
            if (freq[s] == 0)
                continue;
            queue.push({freq[s], static_cast<int>(parent.size())});
            parent.push_back(-1);
        }
        std::vector<int> leafOf;
        for (size_t s = 0; s < freq.size(); ++s)
            if (freq[s])
                leafOf.push_back(static_cast<int>(s));
        // One used symbol would sit at depth 0, so it is given length 1. With no used symbols,
        // every length stays 0.
        if (leafOf.size() == 1) {
            length[leafOf[0]] = 1;
            return length;
        }
        while (queue.size() > 1) {
            Node a = queue.top();
            queue.pop();
            Node b = queue.top();
            queue.pop();
            int id = static_cast<int>(parent.size());
            parent.push_back(-1);
            parent[a.index] = id;
            parent[b.index] = id;
            queue.push({a.weight + b.weight, id});
        }
        int longest = 0;
        for (size_t leaf = 0; leaf < leafOf.size(); ++leaf) {
            int depth = 0;
            // Depth counts the hops to the root. For frequencies 1, 1, 2, the two 1s merge first
            // and get length 2; the 2 gets length 1.
            for (int n = static_cast<int>(leaf); parent[n] >= 0; n = parent[n])
                ++depth;
            length[leafOf[leaf]] = depth;
            longest = std::max(longest, depth);
        }
        if (longest <= MAX_LENGTH)
            return length;
        // Halving with |1 keeps each used symbol nonzero and narrows the spread, so the next tree
        // is shallower. For example, 5 becomes 3 and 1 stays 1.
        for (uint64_t& f : freq)
            if (f)
                f = (f >> 1) | 1;
    }
}

// Each output pixel rounds the mean of a 2 x 2 block. Reads clamp to the last row and column, so a
// 1-pixel-wide source is averaged with itself. An odd width drops the last column: width 5 yields
// width 2 from columns 0 to 3.
void boxFilter(const RgbaImage& src, RgbaImage& dst) {
    dst.width = std::max(1, src.width / 2);
    dst.height = std::max(1, src.height / 2);
    dst.pixels.assign(static_cast<size_t>(dst.width) * dst.height * 4, 0);
    for (int y = 0; y < dst.height; ++y) {
        for (int x = 0; x < dst.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0, n = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        int sx = std::min(2 * x + dx, src.width - 1), sy = std::min(2 * y + dy, src.height - 1);
                        sum += src.pixels[(static_cast<size_t>(sy) * src.width + sx) * 4 + c];
                        ++n;
                    }
                // n is always 4; sum 7 gives (7 + 2) / 4 = 2.
                dst.pixels[(static_cast<size_t>(y) * dst.width + x) * 4 + c] = static_cast<uint8_t>((sum + n / 2) / n);
            }
        }
    }
}

} // namespace

std::vector<uint8_t> packNtx(const std::vector<uint8_t>& input) {
    std::vector<uint8_t> data(input);
    // An odd byte count gets a zero byte so that every symbol is a full 16-bit pair.
    if (data.size() & 1)
        data.push_back(0);
    size_t values = data.size() / 2;
    std::vector<uint64_t> freq(65536, 0);
    for (size_t i = 0; i < values; ++i)
        ++freq[data[2 * i] | data[2 * i + 1] << 8];
    std::vector<int> length = codeLengths(freq);

    // Canonical codes: by (length, symbol), each the previous plus one,
    // shifted left by the growth of the length.
    std::vector<std::vector<uint16_t>> byLength(MAX_LENGTH + 1);
    for (int s = 0; s < 65536; ++s)
        if (length[s])
            byLength[length[s]].push_back(static_cast<uint16_t>(s));
    std::vector<uint32_t> code(65536, 0);
    uint32_t next = 0;
    int previous = 0;
    std::vector<uint8_t> out;
    put32(out, static_cast<uint32_t>(values));
    // A length with more than 65535 symbols is split into several entries of the same length. For
    // example, 65536 symbols become 65535 + 1.
    std::vector<std::pair<int, int>> entries; // (length, count), counts split at 16 bits
    for (int len = 1; len <= MAX_LENGTH; ++len) {
        if (byLength[len].empty())
            continue;
        for (size_t i = 0; i < byLength[len].size(); i += 65535)
            entries.push_back({len, static_cast<int>(std::min<size_t>(65535, byLength[len].size() - i))});
        // For lengths 1, 2, 2: the first symbol gets 0, then next becomes 1 << 1 = 2, giving 10
        // and 11.
        if (previous)
            next <<= (len - previous);
        for (uint16_t s : byLength[len])
            code[s] = next++;
        previous = len;
    }
    // At most 24 lengths plus one split, so the count fits in a byte.
    out.push_back(static_cast<uint8_t>(entries.size()));
    for (auto& e : entries) {
        out.push_back(static_cast<uint8_t>(e.first));
        put16(out, static_cast<uint32_t>(e.second));
    }
    // Symbols are listed in the order their codes were assigned, so the lengths and this order
    // rebuild every code.
    for (int len = 1; len <= MAX_LENGTH; ++len)
        for (uint16_t s : byLength[len])
            put16(out, s);

    uint64_t bits = 0;
    for (size_t i = 0; i < values; ++i)
        bits += length[data[2 * i] | data[2 * i + 1] << 8];
    // The count is stored in 32 bits.
    if (bits > 0xFFFFFFFFu)
        throw lang::IOException(lang::Format("NTX data too large to compress"));
    put32(out, static_cast<uint32_t>(bits));
    size_t base = out.size();
    // Rounded up to whole bytes; the spare bits of the last byte stay zero.
    out.resize(base + (bits + 7) / 8, 0);
    uint64_t pos = 0;
    for (size_t i = 0; i < values; ++i) {
        int s = data[2 * i] | data[2 * i + 1] << 8;
        // Most significant code bit first, into each byte from its low end.
        for (int b = length[s] - 1; b >= 0; --b, ++pos)
            if ((code[s] >> b) & 1)
                out[base + pos / 8] |= static_cast<uint8_t>(1u << (pos % 8));
    }
    return out;
}

std::vector<uint8_t> buildNtx(const RgbaImage& image, const NtxOptions& options) {
    // The header stores each side in 16 bits.
    if (image.width > 65535 || image.height > 65535)
        throw lang::IOException(lang::Format("Image too large for NTX ({0} x {1})", static_cast<double>(image.width),
                                             static_cast<double>(image.height)));
    std::vector<RgbaImage> levels(1, image);
    if (options.mipmaps)
        while (levels.back().width > 1 || levels.back().height > 1) {
            RgbaImage smaller;
            boxFilter(levels.back(), smaller);
            levels.push_back(std::move(smaller));
        }

    gr::SurfaceFormat rgba(gr::SurfaceFormat::SURFACE_A8B8G8R8);
    std::vector<uint8_t> data;
    for (const RgbaImage& level : levels) {
        // Each level takes pitch * height bytes in the target format, back to back.
        int pitch = options.format.getPitch(level.width);
        size_t at = data.size();
        data.resize(at + static_cast<size_t>(pitch) * level.height);
        // Converts from the packed RGBA source, whose pitch is width * 4.
        options.format.copyRect(data.data() + at, pitch, rgba, level.pixels.data(), level.width * 4, level.width,
                                level.height);
    }

    std::vector<uint8_t> out;
    put16(out, static_cast<uint32_t>(options.version));
    put16(out, static_cast<uint32_t>(image.width));
    put16(out, static_cast<uint32_t>(image.height));
    put16(out, static_cast<uint32_t>(options.format.type()));
    put16(out, 0); // no palette
    out.push_back(options.compress ? 2 : 0);
    // Reserved bytes; the first counts the mip levels after the first.
    out.push_back(static_cast<uint8_t>(levels.size() - 1));
    out.push_back(0);
    out.push_back(0);
    if (options.compress) {
        // All levels are compressed together as one block.
        std::vector<uint8_t> packed = packNtx(data);
        out.insert(out.end(), packed.begin(), packed.end());
    } else {
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

} // namespace tvhtool
