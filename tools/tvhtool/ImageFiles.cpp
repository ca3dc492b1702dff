#include "ImageFiles.h"

#include "img/ImageReader.h"
#include "io/FileFormat.h"
#include "io/FileInputStream.h"
#include "lang/Throwable.h"

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <png.h>

namespace tvhtool {

RgbaImage loadImage(const lang::String& path) {
    io::FileInputStream in(path);
    img::ImageReader reader(&in, io::fileFormat(path));
    RgbaImage image;
    image.width = reader.width();
    image.height = reader.height();
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    reader.readSurface(image.pixels.data(), image.width * 4, image.width, image.height,
                       gr::SurfaceFormat::SURFACE_A8B8G8R8);
    return image;
}

namespace {

struct File {
    FILE* f = nullptr;
    ~File() {
        if (f)
            std::fclose(f);
    }
};

// The long-jumping frame holds no objects with destructors.
bool writePngRows(png_structp png, png_infop info, FILE* f, const RgbaImage* image) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->width), static_cast<png_uint_32>(image->height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image->height; ++y)
        png_write_row(png, image->pixels.data() + static_cast<size_t>(y) * image->width * 4);
    png_write_end(png, info);
    return true;
}

} // namespace

void writePng(const lang::String& path, const RgbaImage& image) {
    File file;
    file.f = std::fopen(path.c_str(), "wb");
    if (!file.f)
        throw lang::IOException(lang::Format("Failed to open {0}", path));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && writePngRows(png, info, file.f, &image);
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    if (std::fclose(file.f) != 0)
        ok = false;
    file.f = nullptr;
    if (!ok)
        throw lang::IOException(lang::Format("Failed to write {0}", path));
}

void writeFile(const lang::String& path, const void* data, size_t size) {
    File file;
    file.f = std::fopen(path.c_str(), "wb");
    if (!file.f)
        throw lang::IOException(lang::Format("Failed to open {0}", path));
    bool ok = std::fwrite(data, 1, size, file.f) == size;
    if (std::fclose(file.f) != 0)
        ok = false;
    file.f = nullptr;
    if (!ok)
        throw lang::IOException(lang::Format("Failed to write {0}", path));
}

} // namespace tvhtool
