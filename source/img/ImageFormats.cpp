// Every image format the engine reads, each handler in a file of its own.
#include "img/ImageFormat.h"

namespace img {

extern const ImageFormat BMP_FORMAT;
extern const ImageFormat TGA_FORMAT;
extern const ImageFormat JPEG_FORMAT;
extern const ImageFormat PNG_FORMAT;
extern const ImageFormat NTX_FORMAT;
extern const ImageFormat PVR_FORMAT;

namespace {

const ImageFormat* const FORMATS[] = {&BMP_FORMAT, &TGA_FORMAT, &JPEG_FORMAT, &PNG_FORMAT, &NTX_FORMAT, &PVR_FORMAT};

} // namespace

const ImageFormat* findImageFormat(io::FileFormat kind) {
    for (const ImageFormat* format : FORMATS) {
        if (format->kind == kind)
            return format;
    }
    return nullptr;
}

} // namespace img
