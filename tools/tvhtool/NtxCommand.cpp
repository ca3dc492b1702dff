// tvhtool ntx: PNG (or any image the engine reads) to an NTX texture.
#include "Command.h"
#include "ImageFiles.h"
#include "NtxWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tvhtool {

namespace {

// Formats the row reader can take back: whole-byte pixels without a palette.
bool parseFormat(const char* name, gr::SurfaceFormat& out) {
    // Every type from 1 below SURFACE_LAST is tried by name. A match counts only if the format has
    // at least 8 bits per pixel and is not palettized, compressed or depth. A known but excluded
    // name is rejected like an unknown one.
    for (int t = 1; t < gr::SurfaceFormat::SURFACE_LAST; ++t) {
        gr::SurfaceFormat f(static_cast<gr::SurfaceFormat::SurfaceFormatType>(t));
        if (std::strcmp(f.toString(), name) == 0 && f.bitsPerPixel() >= 8 && !f.isPalettized() && !f.compressed() &&
            !f.isDepth()) {
            out = f;
            return true;
        }
    }
    return false;
}

} // namespace

int runNtx(int argc, char** argv) {
    const Command& self = *findCommand("ntx");
    NtxOptions options;
    const char* in = nullptr;
    const char* out = nullptr;
    for (int i = 0; i < argc; ++i) {
        // --format and --version consume the next argument only when one exists. As the last
        // argument, they fall through to the dash check and give a usage error.
        if (std::strcmp(argv[i], "--format") == 0 && i + 1 < argc) {
            if (!parseFormat(argv[++i], options.format)) {
                std::fprintf(stderr, "tvhtool ntx: unsupported format '%s'\n", argv[i]);
                return usageError(self);
            }
        } else if (std::strcmp(argv[i], "--mipmaps") == 0) {
            options.mipmaps = true;
        } else if (std::strcmp(argv[i], "--compress") == 0) {
            options.compress = true;
        } else if (std::strcmp(argv[i], "--version") == 0 && i + 1 < argc) {
            options.version = std::atoi(argv[++i]);
            // atoi yields 0 for text that is not a number, and this check rejects it along with
            // every version other than 259 and 260.
            if (options.version != 259 && options.version != 260)
                return usageError(self);
        } else if (argv[i][0] == '-' && argv[i][1] != 0) {
            return usageError(self);
        } else if (!in) {
            in = argv[i];
        } else if (!out) {
            out = argv[i];
        } else {
            return usageError(self);
        }
    }
    if (!in || !out)
        return usageError(self);
    // Exceptions from reading, building or writing propagate to the caller rather than becoming a
    // usage error.
    RgbaImage image = loadImage(in);
    std::vector<uint8_t> bytes = buildNtx(image, options);
    writeFile(out, bytes.data(), bytes.size());
    return 0;
}

} // namespace tvhtool
