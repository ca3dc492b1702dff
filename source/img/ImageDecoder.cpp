/*
 * Implements the shared stream helpers and the two ways of delivering levels. readFully and
 * skipFully turn a stream that ends early into an IOException naming it. checkSize and
 * readPaletteEntries guard and fill m_header while a decoder is constructed. RowDecoder::readLevel
 * reads a level's rows from the stream, then shrinks the header to the next level.
 * LevelDecoder::readLevel copies or converts a level held in memory, then loads the next level's
 * size. Both advance m_level, so each call consumes one level.
 */
#include "img/ImageDecoder.h"

#include "io/InputStream.h"
#include "lang/Throwable.h"

#include <algorithm>
#include <cstring>

namespace img {

using gr::SurfaceFormat;
using lang::Format;
using lang::IOException;

ImageDecoder::ImageDecoder(io::InputStream* in, const lang::String& name) : m_in(in), m_name(name) {}

ImageDecoder::~ImageDecoder() = default;

void ImageDecoder::readFully(void* buffer, int bytes) {
    uint8_t* p = static_cast<uint8_t*>(buffer);
    int done = 0;
    while (done < bytes) {
        // A read returning zero or less is taken as the stream's end; the short count then throws
        // below.
        int n = m_in->read(p + done, bytes - done);
        if (n <= 0)
            break;
        done += n;
    }
    if (done < bytes)
        throw IOException(Format("Failed to read {0} bytes from {1}", static_cast<double>(bytes), m_name));
}

void ImageDecoder::skipFully(int64_t bytes) {
    uint8_t scratch[256];
    while (bytes > 0) {
        // Steps are capped at 2^30 bytes so the count fits an int.
        int step = bytes > 0x40000000 ? 0x40000000 : static_cast<int>(bytes);
        int n = m_in->skip(step);
        // When skip makes no progress, up to 256 bytes are read instead, so a stream that has
        // ended throws through readFully.
        if (n <= 0) {
            // Some streams cannot skip past their end silently; reading tells.
            int chunk = std::min<int64_t>(bytes, sizeof(scratch));
            readFully(scratch, chunk);
            n = chunk;
        }
        bytes -= n;
    }
}

// The limit assumes at least 4 bytes per pixel: 8192 x 8192 x 4 is exactly 256 MiB and passes,
// while 8193 x 8192 x 4 throws.
void ImageDecoder::checkSize(int64_t width, int64_t height, int bytesPerPixel) {
    if (width <= 0 || height <= 0)
        throw IOException(Format("Image {0} has an invalid size ({1} x {2})", m_name, static_cast<double>(width),
                                 static_cast<double>(height)));
    // Each side alone is bounded first, so that the product cannot overflow.
    if (width > MAX_IMAGE_BYTES / 4 || height > MAX_IMAGE_BYTES / 4 ||
        width * height * std::max(bytesPerPixel, 4) > MAX_IMAGE_BYTES)
        throw IOException(Format("Image {0} is too large ({1} x {2} pixels)", m_name, static_cast<double>(width),
                                 static_cast<double>(height)));
}

void ImageDecoder::corrupted(const char* what) { throw IOException(Format(what, m_name)); }

void ImageDecoder::readPaletteEntries(int count, int entryBytes) {
    // Callers must keep count at most 256 so that count * entryBytes fits this 1024-byte buffer.
    uint8_t entries[256 * 4];
    readFully(entries, count * entryBytes);
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = entries + i * entryBytes;
        uint8_t* p = m_header.palette + 4 * i;
        if (entryBytes == 2) {
            // 5-5-5 entries (TGA colour maps of 15 or 16 bits).
            uint32_t v = le16(e);
            // Bits 10 to 14 go to the first byte; e.g. 0x7FFF gives 248 (31 << 3) in each of the
            // three channels, and the fourth byte is 0.
            p[0] = static_cast<uint8_t>(((v >> 10) & 31) << 3);
            p[1] = static_cast<uint8_t>(((v >> 5) & 31) << 3);
            p[2] = static_cast<uint8_t>((v & 31) << 3);
            p[3] = 0;
        } else {
            // Stored blue, green, red becomes red, green, blue; the fourth byte is kept only for
            // 4-byte entries.
            p[0] = e[2];
            p[1] = e[1];
            p[2] = e[0];
            p[3] = entryBytes == 4 ? e[3] : 0;
        }
    }
    // Leaving the palette format known is what tells readSurface that a palette exists.
    m_header.paletteFormat = SurfaceFormat::SURFACE_X8B8G8R8;
}

// ---- stored rows ------------------------------------------------------------

void RowDecoder::readLevel(uint8_t* dst, int dstPitch, int width, int height, SurfaceFormat dstFormat) {
    readRows(dst, dstPitch, width, height, dstFormat);
    ImageHeader& h = m_header;
    // The header shrinks only while levels remain, and pitch is recomputed unpadded; e.g. 100 x 37
    // becomes 50 x 18, then 25 x 9.
    if (++m_level < h.mipLevels) {
        h.width = std::max(1, h.width / 2);
        h.height = std::max(1, h.height / 2);
        h.pitch = h.width * h.bits / 8;
    }
}

void RowDecoder::readRows(uint8_t* dst, int dstPitch, int width, int height, SurfaceFormat dstFormat) {
    const ImageHeader& h = m_header;
    int fileBytes = h.format.bytesPerPixel();
    // The whole level is read in one call only when formats match, the full level is requested and
    // destination rows are unpadded.
    if (m_wholeLevels && h.format == dstFormat && width == h.width && height == h.height &&
        dstPitch == h.width * fileBytes) {
        readFully(dst, dstPitch * h.height);
        return;
    }
    // The scratch row holds one stored row, or one decoded run-length row,
    // plus the widened indices of a one-bit row.
    int rowBytes = std::max(h.pitch, h.width * fileBytes);
    // The h.width bytes after rowBytes hold a one-bit row's widened indices.
    std::vector<uint8_t> scratch(static_cast<size_t>(rowBytes) + (h.bits == 1 ? h.width : 0));
    uint8_t* indices = scratch.data() + rowBytes;
    for (int y = 0; y < h.height; ++y) {
        readRow(scratch.data());
        // Bottom-up files send the first stored row to the last target row. Rows beyond the
        // requested height are still read, so the stream stays on the next row.
        int target = h.bottomUp ? h.height - 1 - y : y;
        if (target >= height)
            continue;
        const uint8_t* row = scratch.data();
        if (h.bits == 1) {
            // Bits are taken most significant first; e.g. x = 9 reads byte 1, shifted right by 6.
            for (int x = 0; x < h.width; ++x)
                indices[x] = (scratch[x >> 3] >> (7 - (x & 7))) & 1;
            row = indices;
        }
        uint8_t* out = dst + static_cast<size_t>(target) * dstPitch;
        // Same format: the bytes for width pixels are copied, rounded up to whole bytes.
        if (h.format == dstFormat)
            std::memcpy(out, row, (static_cast<size_t>(h.format.bitsPerPixel()) * width + 7) / 8);
        else
            dstFormat.copyPixels(out, h.format, row, h.palette, h.paletteFormat, width);
    }
}

void RowDecoder::readRow(uint8_t* row) {
    const ImageHeader& h = m_header;
    if (!m_rle) {
        readFully(row, h.pitch);
        return;
    }
    int bytes = h.bits / 8;
    int x = 0;
    uint8_t pixel[4];
    while (x < h.width) {
        uint8_t header;
        readFully(&header, 1);
        // The low seven bits give 1 to 128 pixels; the high bit marks one pixel repeated, e.g.
        // 0x83 repeats the next pixel 4 times.
        int count = (header & 0x7F) + 1;
        if (header & 0x80) {
            readFully(pixel, bytes);
            // A run never spills into the next row.
            int n = std::min(count, h.width - x);
            for (int i = 0; i < n; ++i, ++x)
                std::memcpy(row + x * bytes, pixel, bytes);
        } else {
            int n = std::min(count, h.width - x);
            readFully(row + x * bytes, n * bytes);
            x += n;
            // Raw pixels past the row's end are read and dropped.
            for (int i = n; i < count; ++i)
                readFully(pixel, bytes);
        }
    }
}

// ---- levels in memory -------------------------------------------------------

void LevelDecoder::readLevel(uint8_t* dst, int dstPitch, int width, int height, SurfaceFormat dstFormat) {
    // Calls after the last level throw instead of reading past m_levels.
    if (m_level >= static_cast<int>(m_levels.size()))
        throw IOException(Format("No more mip levels in {0}", m_name));
    const Level& level = m_levels[m_level];
    ImageHeader& h = m_header;
    // PVRTC data, and ETC1 data going into ETC1, is copied without conversion.
    if (h.format.isPVRTC() || (h.format.type() == SurfaceFormat::SURFACE_ETC1_RGB_4BPP && h.format == dstFormat)) {
        // Copied unchanged, but never beyond what the destination holds.
        size_t room = static_cast<size_t>(dstPitch) * dstFormat.getRows(height);
        std::memcpy(dst, level.bytes.data(), std::min(room, level.bytes.size()));
    } else {
        // The source pitch comes from the stored level's own width, not from the requested width.
        dstFormat.copyRect(dst, dstPitch, h.format, level.bytes.data(), h.format.getPitch(level.width), width, height,
                           h.palette, h.paletteFormat);
    }
    ++m_level;
    // After the last level the header keeps that level's size.
    if (m_level < static_cast<int>(m_levels.size())) {
        h.width = m_levels[m_level].width;
        h.height = m_levels[m_level].height;
    }
}

} // namespace img
