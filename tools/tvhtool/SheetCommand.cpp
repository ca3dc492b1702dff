// tvhtool sheet: packs a folder of PNG images into one atlas PNG and a sprite
// sheet file. Each image NAME.png becomes the sprite NAME; an optional side
// file NAME.pivot holds its pivot as two integers "x y" (default: the centre).
#include "AtlasPacker.h"
#include "Command.h"
#include "ImageFiles.h"
#include "ResourceWriter.h"

#include "img/PngWriter.h"
#include "lang/Throwable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

namespace tvhtool {

namespace {

// One input image with its sprite name. runSheet sets the pivot to the image centre and then lets
// a .pivot file replace it.
struct Source {
    std::string name;
    RgbaImage image;
    int pivotX = 0;
    int pivotY = 0;
};

// Returns an empty string when the file cannot be opened, and then readPivot's sscanf finds no
// numbers and throws. The file is read in 256-byte pieces until fread returns 0.
std::string readText(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return std::string();
    std::string text;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0)
        text.append(buf, n);
    std::fclose(f);
    return text;
}

// True only if the file can be opened for reading, so an unreadable pivot file counts as absent
// and the centre pivot stays.
bool fileExists(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f)
        std::fclose(f);
    return f != nullptr;
}

void readPivot(const std::string& path, Source& s) {
    std::string text = readText(path);
    long x = 0, y = 0;
    char extra = 0;
    // The trailing %c catches text after the numbers: " 3 4 " gives 2 and passes, "3 4 z" gives 3,
    // and "3" gives 1. Each of those last two throws.
    if (std::sscanf(text.c_str(), " %ld %ld %c", &x, &y, &extra) != 2)
        throw lang::IOException(lang::Format("Expected two integers \"x y\" in pivot file {0}", path.c_str()));
    // Checked with checkedInt16 because each pivot is later written as a 16-bit field. Pivots
    // outside the image are not rejected.
    s.pivotX = checkedInt16(x, "Pivot x", path);
    s.pivotY = checkedInt16(y, "Pivot y", path);
}

// Keeps entries ending in ".png" (case-sensitive) with at least one character before it, and
// strips the extension. Sorting makes sprite order and packer input the same whatever order
// readdir returns.
std::vector<std::string> pngFiles(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d)
        throw lang::IOException(lang::Format("Cannot read folder {0}", dir.c_str()));
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".png") == 0)
            names.push_back(n.substr(0, n.size() - 4));
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// Copies the image into the atlas and repeats its edge pixels into the
// padding, so that bilinear filtering at the sprite's border samples the
// sprite's own colours instead of transparent black or a neighbour.
void blit(RgbaImage& atlas, const RgbaImage& image, int x0, int y0, int padding) {
    // Writes from x0-padding to x0+width+padding-1, so the packer must leave that much room inside
    // the atlas. Example: with padding 2 and a 3-pixel-wide image, x runs from -2 to 4. Clamping
    // maps -2 and -1 to column 0, and 3 and 4 to column 2.
    for (int y = -padding; y < image.height + padding; ++y) {
        int sy = std::clamp(y, 0, image.height - 1);
        for (int x = -padding; x < image.width + padding; ++x) {
            int sx = std::clamp(x, 0, image.width - 1);
            // Pixels are 4 bytes each in rows with no gaps between them. The size_t cast keeps the
            // index product from overflowing int.
            const uint8_t* src = &image.pixels[(static_cast<size_t>(sy) * image.width + sx) * 4];
            uint8_t* dst = &atlas.pixels[(static_cast<size_t>(y0 + y) * atlas.width + (x0 + x)) * 4];
            std::memcpy(dst, src, 4);
        }
    }
}

// Strips the folder, then the last extension. For example, "out/ui.sheet.png" gives "ui.sheet",
// and "dir/a" gives "a".
std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

int runSheet(int argc, char** argv) {
    int padding = 2;
    int maxSize = 4096;
    std::vector<std::string> args;
    // Options may stand anywhere among the arguments. atoi turns a non-number into 0, so
    // "--padding x" means padding 0. A final option with no value is kept as a positional argument
    // and so fails the count check.
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--padding") == 0 && i + 1 < argc)
            padding = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--max-size") == 0 && i + 1 < argc)
            maxSize = std::atoi(argv[++i]);
        else
            args.push_back(argv[i]);
    }
    if (args.size() != 2 || padding < 0 || padding > 64 || maxSize < 1 || maxSize > 16384)
        return usageError(*findCommand("sheet"));
    const std::string dir = args[0];
    const std::string out = args[1];

    std::vector<Source> sources;
    for (const std::string& name : pngFiles(dir)) {
        Source s;
        s.name = name;
        s.image = loadImage((dir + "/" + name + ".png").c_str());
        // Each side must fit the 16-bit width and height fields written below.
        if (s.image.width < 1 || s.image.height < 1 || s.image.width > 32767 || s.image.height > 32767)
            throw lang::IOException(
                lang::Format("Image {0} has an unusable size", (dir + "/" + name + ".png").c_str()));
        // Integer division rounds down: a 5 x 4 image gets the pivot (2, 2).
        s.pivotX = s.image.width / 2;
        s.pivotY = s.image.height / 2;
        std::string pivot = dir + "/" + name + ".pivot";
        if (fileExists(pivot))
            readPivot(pivot, s);
        sources.push_back(std::move(s));
    }
    if (sources.empty())
        throw lang::IOException(lang::Format("No PNG images in {0}", dir.c_str()));
    // The sprite count is written as a 16-bit field.
    if (sources.size() > 32767)
        throw lang::IOException(lang::Format("Too many images in {0}", dir.c_str()));

    // rects[i] belongs to sources[i]. pack fills in each x and y and the atlas size.
    std::vector<AtlasPacker::Rect> rects(sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        rects[i].width = sources[i].image.width;
        rects[i].height = sources[i].image.height;
    }
    int width = 0, height = 0;
    if (!AtlasPacker(padding, maxSize).pack(rects, &width, &height))
        throw lang::IOException(
            lang::Format("The images of {0} do not fit a {1} x {1} atlas", dir.c_str(), static_cast<double>(maxSize)));
    RgbaImage atlas;
    atlas.width = width;
    atlas.height = height;
    // Zero-filled, so space between sprites is transparent black.
    atlas.pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    for (size_t i = 0; i < sources.size(); ++i)
        blit(atlas, sources[i].image, rects[i].x, rects[i].y, padding);

    // The atlas path is the output path with its extension replaced by ".png". "out/ui.sheet"
    // gives "out/ui.png". A dot in a folder name is not an extension: "a.d/ui" gives "a.d/ui.png".
    std::string imagePath = out;
    size_t dot = imagePath.find_last_of('.');
    size_t slash = imagePath.find_last_of('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        imagePath.resize(dot);
    imagePath += ".png";
    // Only the file name is stored, so the atlas is expected to sit beside the sheet file.
    std::string imageName = baseName(imagePath) + ".png";

    // SPRT holds version 1, the atlas file name and the sprite count. Then, for each sprite in
    // name order, it holds the name, atlas x and y, width and height, and pivot x and y.
    ByteWriter sprt;
    sprt.i16(1);
    sprt.utf(imageName);
    sprt.i16(static_cast<int>(sources.size()));
    for (size_t i = 0; i < sources.size(); ++i) {
        sprt.utf(sources[i].name);
        sprt.i16(rects[i].x);
        sprt.i16(rects[i].y);
        sprt.i16(sources[i].image.width);
        sprt.i16(sources[i].image.height);
        sprt.i16(sources[i].pivotX);
        sprt.i16(sources[i].pivotY);
    }
    ByteWriter chunks;
    chunks.chunk("SPRT", sprt);
    std::vector<uint8_t> file = containerFile(chunks);
    // The atlas PNG is written before the sheet file.
    img::writePng(imagePath.c_str(), atlas.pixels, atlas.width, atlas.height);
    writeFile(out.c_str(), file.data(), file.size());
    std::printf("%s: %zu sprites in a %d x %d atlas %s\n", out.c_str(), sources.size(), width, height,
                imagePath.c_str());
    return 0;
}

} // namespace tvhtool
