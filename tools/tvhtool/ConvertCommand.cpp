// tvhtool convert: any image the engine reads to PNG or raw RGBA8 rows; a
// WAV or MP3 sound to raw 16-bit PCM.
#include "ClipFiles.h"
#include "Command.h"
#include "ImageFiles.h"

#include "img/PngWriter.h"

#include <cstring>

namespace tvhtool {

int runConvert(int argc, char** argv) {
    if (argc != 2)
        return usageError(*findCommand("convert"));
    if (isClipFile(argv[0])) {
        convertClip(argv[0], argv[1]);
        return 0;
    }
    RgbaImage image = loadImage(argv[0]);
    size_t n = std::strlen(argv[1]);
    if (n > 5 && std::strcmp(argv[1] + n - 5, ".rgba") == 0)
        writeFile(argv[1], image.pixels.data(), image.pixels.size());
    else
        img::writePng(argv[1], image.pixels, image.width, image.height);
    return 0;
}

} // namespace tvhtool
