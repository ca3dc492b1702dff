/*
 * Decodes an image file through the engine's reader into a packed four-byte-per-pixel buffer, and
 * writes a byte buffer to a file. Open, short-write and close failures all become IOException. The
 * File guard closes any handle still set when it leaves scope.
 */
#include "ImageFiles.h"

#include "img/ImageReader.h"
#include "io/FileFormat.h"
#include "io/FileInputStream.h"
#include "lang/Throwable.h"

#include <cstdio>
#include <memory>

namespace tvhtool {

RgbaImage loadImage(const lang::String& path) {
    io::FileInputStream in(path);
    img::ImageReader reader(&in, io::fileFormat(path));
    RgbaImage image;
    image.width = reader.width();
    image.height = reader.height();
    // No row padding: 48 x 48 gives 9216 bytes. The width is widened to size_t before multiplying,
    // so large sizes do not overflow int.
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    // The pitch of width * 4 matches the packed buffer allocated above.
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

} // namespace

void writeFile(const lang::String& path, const void* data, size_t size) {
    File file;
    file.f = std::fopen(path.c_str(), "wb");
    if (!file.f)
        throw lang::IOException(lang::Format("Failed to open {0}", path));
    bool ok = std::fwrite(data, 1, size, file.f) == size;
    // fclose can report a failure to flush buffered data, so its result also decides success.
    if (std::fclose(file.f) != 0)
        ok = false;
    // Cleared so that the guard does not close the handle a second time.
    file.f = nullptr;
    if (!ok)
        throw lang::IOException(lang::Format("Failed to write {0}", path));
}

} // namespace tvhtool
