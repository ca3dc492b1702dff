// Shared body of the image reader fuzz targets: decode every level of the
// input as one kind, converting into a format unlike the file's so that the
// converters run too. Exceptions are the expected outcome for bad input.
#pragma once

#include "img/ImageReader.h"
#include "io/ByteArrayInputStream.h"
#include "lang/Throwable.h"

#include <cstdint>
#include <vector>

inline int fuzzImage(const uint8_t* data, size_t size, io::FileFormat kind) {
    if (size > (1 << 20))
        return 0;
    io::ByteArrayInputStream in(data, static_cast<int>(size));
    try {
        img::ImageReader reader(&in, kind);
        for (int level = 0; level < reader.mipLevels(); ++level) {
            int w = reader.width(), h = reader.height();
            gr::SurfaceFormat target = reader.format().type() == gr::SurfaceFormat::SURFACE_A8R8G8B8
                                           ? gr::SurfaceFormat::SURFACE_R5G6B5
                                           : gr::SurfaceFormat::SURFACE_A8R8G8B8;
            std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
            uint8_t palette[256 * 4];
            reader.readSurface(pixels.data(), w * target.bytesPerPixel(), w, h, target, palette);
        }
    } catch (const lang::Throwable&) {
    }
    return 0;
}
