// tvhtool info: what the engine sees in an image or sound file.
#include "ClipFiles.h"
#include "Command.h"

#include "img/ImageReader.h"
#include "io/FileFormat.h"
#include "io/FileInputStream.h"

#include <cstdio>

namespace tvhtool {

int runInfo(int argc, char** argv) {
    if (argc != 1)
        return usageError(*findCommand("info"));
    lang::String path(argv[0]);
    // Clip files go to printClipInfo and never reach the image reader.
    if (isClipFile(path)) {
        printClipInfo(path);
        return 0;
    }
    io::FileInputStream in(path);
    img::ImageReader reader(&in, io::fileFormat(path));
    std::printf("file: %s\nkind: %s\nsize: %d x %d\nformat: %s\n", argv[0], io::fileFormatName(reader.fileKind()),
                reader.width(), reader.height(), reader.format().toString());
    // A palette format of SURFACE_UNKNOWN means the image has no palette, so the line is skipped.
    if (reader.paletteFormat().type() != gr::SurfaceFormat::SURFACE_UNKNOWN)
        std::printf("palette: %s\n", reader.paletteFormat().toString());
    std::printf("mip levels: %d\n", reader.mipLevels());
    // The surface count is printed only when it differs from the mip level count, to keep plain
    // images at four lines.
    if (reader.surfaces() != reader.mipLevels())
        std::printf("surfaces: %d\n", reader.surfaces());
    return 0;
}

} // namespace tvhtool
