// The reader of one image file format, as ImageReader uses it: the format's
// handler (ImageFormat.h) makes it over a stream, which reads and checks the
// header; readLevel then delivers the levels one after the other. Two kinds of
// reader share the stepping: RowDecoder reads stored rows level by level from
// the stream (BMP, TGA, NTX), LevelDecoder copies levels decoded into memory
// (PNG, PVR).
#pragma once

#include "formats/SurfaceFormat.h"
#include "lang/String.h"

#include <cstdint>
#include <vector>

namespace io {
class InputStream;
}

namespace img {

// What the header says; width, height and pitch are those of the level that
// readLevel delivers next.
struct ImageHeader {
    int width = 0;
    int height = 0;
    // Of the file's stored pixels (1 for a 1-bit BMP, whose rows are
    // delivered as "P8" indices).
    int bits = 0;
    // Bytes per stored row of the file (unpadded for the decoded kinds).
    int pitch = 0;
    int mipLevels = 1;
    // Levels times faces.
    int surfaces = 1;
    bool bottomUp = false;
    bool cubeMap = false;
    gr::SurfaceFormat format;
    // "UNKNOWN" when the file has no palette.
    gr::SurfaceFormat paletteFormat;
    // 256 entries in paletteFormat (4 bytes each at most).
    uint8_t palette[256 * 4] = {};
};

class ImageDecoder {
public:
    // Images whose pixels would need more than this many bytes (at least 4 per
    // pixel) are refused before anything is allocated for them.
    static constexpr int64_t MAX_IMAGE_BYTES = int64_t(256) << 20;

    // name is the stream's, for messages.
    ImageDecoder(io::InputStream* in, const lang::String& name);
    virtual ~ImageDecoder();

    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    const ImageHeader& header() const { return m_header; }

    // Reads the current level into dst (rows dstPitch bytes apart, top row
    // first) converted into dstFormat, writing width x height pixels (no more
    // than the level has), and moves on to the next level.
    virtual void readLevel(uint8_t* dst, int dstPitch, int width, int height, gr::SurfaceFormat dstFormat) = 0;

protected:
    io::InputStream* m_in;
    lang::String m_name;
    ImageHeader m_header;

    // Every failure throws IOException naming the stream.
    void readFully(void* buffer, int bytes);
    void skipFully(int64_t bytes);
    // Refuses sizes that are not positive or whose pixels would pass MAX_IMAGE_BYTES.
    void checkSize(int64_t width, int64_t height, int bytesPerPixel);
    // Entries stored blue, green, red[, fourth] (or 5-5-5 in two bytes)
    // become the header's palette, "X8B8G8R8".
    void readPaletteEntries(int count, int entryBytes);
    // what is a message with {0} for the stream's name.
    [[noreturn]] void corrupted(const char* what);

    static uint32_t le16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }
    static uint32_t le32(const uint8_t* p) {
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
    }
};

// Stored rows read from the stream as each level is asked for: bottom-up or
// top-down, raw or run-length encoded, 1-bit rows widened to indices; levels
// after the first follow each other, each half the size of the one before.
class RowDecoder : public ImageDecoder {
public:
    using ImageDecoder::ImageDecoder;
    void readLevel(uint8_t* dst, int dstPitch, int width, int height, gr::SurfaceFormat dstFormat) override;

protected:
    // TGA's run-length rows.
    bool m_rle = false;
    // A level of unpadded top-down rows in the destination's own format is
    // read in one go (NTX).
    bool m_wholeLevels = false;

private:
    int m_level = 0;

    void readRows(uint8_t* dst, int dstPitch, int width, int height, gr::SurfaceFormat dstFormat);
    void readRow(uint8_t* row);
};

// Levels (times faces) decoded into memory before the first is asked for.
class LevelDecoder : public ImageDecoder {
public:
    using ImageDecoder::ImageDecoder;
    void readLevel(uint8_t* dst, int dstPitch, int width, int height, gr::SurfaceFormat dstFormat) override;

protected:
    struct Level {
        std::vector<uint8_t> bytes;
        int width = 0;
        int height = 0;
    };
    std::vector<Level> m_levels;

private:
    int m_level = 0;
};

} // namespace img
