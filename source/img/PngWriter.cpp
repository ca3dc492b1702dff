/*
 * Writes an RGBA image to a PNG file. writePng checks the buffer and opens the file, and writeRows
 * runs libpng with its default error handling. Any failure, including a failing close, becomes one
 * IOException.
 */
#include "img/PngWriter.h"

#include "lang/Throwable.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace img {

namespace {

// Kept out of the function that calls setjmp, so no object with a destructor
// lives across the jump.
bool writeRows(std::FILE* f, const uint8_t* rgba, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // libpng's default error handler jumps back here, making setjmp return nonzero; the structures
    // are then freed and false is returned.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba + static_cast<size_t>(y) * width * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

void writePng(const lang::String& path, const std::vector<uint8_t>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4)
        throw lang::IOException(lang::Format("No pixels to write to {0}", path));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw lang::IOException(lang::Format("Failed to open {0} for writing", path));
    bool ok = writeRows(f, rgba.data(), width, height);
    // The file is always closed, and a failing close, such as an unflushed write, also counts as a
    // failure.
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        throw lang::IOException(lang::Format("Failed to write {0}", path));
}

} // namespace img
