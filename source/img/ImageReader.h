// Decodes BMP, TGA, JPEG, PNG, NTX and PVR files into pixel rows of a
// requested surface format, one mip level at a time.
#pragma once

#include "formats/SurfaceFormat.h"
#include "io/FileFormat.h"
#include "lang/Object.h"
#include "lang/String.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace io {
class InputStream;
class ByteArrayInputStream;
} // namespace io

namespace img {

class JpegDecoder;

// Usage: construct over an open stream with the file's kind (which reads and
// checks the header), create a surface from width(), height() and format(),
// then call readSurface() once per mip level. Every failure throws
// lang::IOException naming the stream (a PVR file of an unknown pixel format
// throws lang::Exception). The stream must outlive the reader.
class ImageReader : public lang::Object {
public:
    // Images whose pixels would need more than this many bytes (at least 4 per
    // pixel) are refused before anything is allocated for them.
    static constexpr int64_t MAX_IMAGE_BYTES = int64_t(256) << 20;

    ImageReader(io::InputStream* in, io::FileFormat kind);
    ~ImageReader() override;

    ImageReader(const ImageReader&) = delete;
    ImageReader& operator=(const ImageReader&) = delete;

    // Size of the level that the next readSurface() call delivers.
    int width() const { return m_width; }
    int height() const { return m_height; }
    gr::SurfaceFormat format() const { return m_format; }
    // "UNKNOWN" when the file has no palette.
    gr::SurfaceFormat paletteFormat() const { return m_paletteFormat; }
    // Of the file's stored pixels (1 for a 1-bit BMP, whose rows are delivered
    // as "P8" indices).
    int bitsPerPixel() const { return m_bits; }
    // Bytes per stored row of the file (unpadded for the decoded kinds).
    int pitch() const { return m_pitch; }
    int mipLevels() const { return m_mipLevels; }
    // Levels times faces.
    int surfaces() const { return m_surfaces; }
    io::FileFormat fileKind() const { return m_kind; }
    bool bottomUp() const { return m_bottomUp; }
    bool cubeMap() const { return m_cubeMap; }
    // 256 entries in paletteFormat() (4 bytes each at most).
    const uint8_t* palette() const { return m_palette; }

    // Reads the current level into dst (rows dstPitch bytes apart, top row
    // first) converted into dstFormat, and moves on to the next level. Only
    // min(width, width()) x min(height, height()) pixels are written. When
    // dstPalette is given and the file has a palette, its 256 entries are also
    // copied there in paletteFormat().
    void readSurface(void* dst, int dstPitch, int width, int height, gr::SurfaceFormat dstFormat,
                     void* dstPalette = nullptr);

private:
    struct Level {
        std::vector<uint8_t> bytes;
        int width = 0;
        int height = 0;
    };

    io::InputStream* m_in; // the source, or m_unpacked for compressed NTX
    lang::String m_name;   // the source stream's name, for messages
    int m_width = 0;
    int m_height = 0;
    int m_bits = 0;
    int m_pitch = 0;
    int m_mipLevels = 1;
    int m_surfaces = 1;
    int m_level = 0;
    uint8_t m_palette[256 * 4];
    gr::SurfaceFormat m_format;
    gr::SurfaceFormat m_paletteFormat;
    io::FileFormat m_kind;
    bool m_bottomUp = false;
    bool m_rle = false;
    bool m_cubeMap = false;
    bool m_ntxFlag = false;
    std::vector<Level> m_levels;
    std::unique_ptr<io::ByteArrayInputStream> m_unpacked;
    std::unique_ptr<JpegDecoder> m_jpeg;

    // What a BMP's information header says.
    struct BmpHeader {
        uint32_t size = 0; // of the information header, in bytes
        int64_t width = 0;
        int64_t height = 0; // negative: rows run top-down
        int bits = 0;
        int entryBytes = 4;   // of a palette entry
        uint32_t colours = 0; // palette entries in use; 0: all
        int maskBytes = 0;    // channel masks stored after the header
    };

    void readBMP();
    void readBMPInfoHeader(const uint8_t* h, BmpHeader& bmp);
    void readBMPBitFields(const uint8_t* h, uint32_t compression, BmpHeader& bmp);
    void readTGA();
    void readJPG();
    void readPNG();
    void readNTX();
    void readPVR();

    void readRows(uint8_t* dst, int dstPitch, int width, int height, gr::SurfaceFormat dstFormat);
    void readLevelRows(uint8_t* dst, int dstPitch, int width, int height, gr::SurfaceFormat dstFormat);
    void readRow(uint8_t* row);
    void readJpegRows(uint8_t* dst, int dstPitch, int width, int height, gr::SurfaceFormat dstFormat);
    void readLevel(uint8_t* dst, int dstPitch, int width, int height, gr::SurfaceFormat dstFormat);

    void readFully(void* buffer, int bytes);
    void skipFully(int64_t bytes);
    void checkSize(int64_t width, int64_t height, int bytesPerPixel);
    void readPaletteEntries(int count, int entryBytes);
    [[noreturn]] void corrupted(const char* what);
};

} // namespace img
