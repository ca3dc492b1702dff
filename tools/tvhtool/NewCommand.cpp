// tvhtool new: writes a starting game into a new folder: its configuration,
// a build description, scripts that define every callback the engine calls,
// the definition files, one level, one sprite, texts and the effect files.
// `tvhtool build` turns it into a game that runs: a box falls onto a floor,
// Space drops more, and the best count of landed boxes is saved.
#include "Command.h"
#include "DataCrypt.h"
#include "ImageFiles.h"
#include "StarterFiles.h"

#include "img/PngWriter.h"
#include "lang/Throwable.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tvhtool {

namespace fs = std::filesystem;

namespace {

// The name goes into config.lua inside a Lua string literal.
std::string luaText(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) >= 32)
            out += c;
    }
    return out;
}

std::string withName(std::string text, const std::string& name) {
    const std::string mark = "@NAME@";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + name.size()))
        text.replace(at, mark.size(), name);
    return text;
}

// A wooden crate, 48 pixels square: a dark frame, lighter boards and a
// diagonal brace, so that its turning shows.
RgbaImage crate() {
    const int size = 48, frame = 5;
    RgbaImage image;
    image.width = image.height = size;
    image.pixels.resize(size * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            bool edge = x < frame || y < frame || x >= size - frame || y >= size - frame;
            bool brace = std::abs(x - y) < 4;
            bool seam = (y % 12) == 0;
            uint8_t r = 200, g = 140, b = 75;
            if (edge || brace) {
                r = 120, g = 78, b = 38;
            } else if (seam) {
                r = 165, g = 110, b = 55;
            }
            uint8_t* p = &image.pixels[(y * size + x) * 4];
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        }
    }
    return image;
}

} // namespace

int runNew(int argc, char** argv) {
    if (argc != 1 || argv[0][0] == '-')
        return usageError(*findCommand("new"));
    fs::path folder = fs::path(argv[0]).lexically_normal();
    std::string name = folder.filename().string();
    if (name.empty() || name == "." || name == "..")
        name = fs::absolute(folder).lexically_normal().parent_path().filename().string();
    std::error_code ec;
    if (fs::exists(folder, ec) && !fs::is_empty(folder, ec))
        throw lang::IOException(
            lang::Format("{0} is not empty; tvhtool new writes into a new or empty folder", folder.string().c_str()));
    int count = 0;
    for (const StarterFile* f = STARTER_FILES; f->path; ++f, ++count) {
        std::string text = withName(f->text, luaText(name));
        writeFileBytes(folder / f->path, std::vector<uint8_t>(text.begin(), text.end()));
    }
    fs::create_directories(folder / "sprites");
    RgbaImage box = crate();
    img::writePng((folder / "sprites" / "box.png").string().c_str(), box.pixels, box.width, box.height);
    std::printf("%s: a new game (%d files). Build and run it with\n"
                "    tvhtool build %s %s-build\n"
                "    tarvenholt %s-build/config.lua\n",
                folder.string().c_str(), count + 1, folder.string().c_str(), folder.string().c_str(),
                folder.string().c_str());
    return 0;
}

} // namespace tvhtool
