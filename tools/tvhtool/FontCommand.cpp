// tvhtool font: rasterises a TrueType face with FreeType into an atlas PNG and
// a bitmap font file.
//
// Each glyph cell is as wide as the glyph's advance, so that the engine's
// "width + tracking" stepping reproduces the face's spacing; ink outside the
// advance (a negative left bearing, an overhanging italic) is clipped. Cells
// are cut tight vertically and record the baseline as the distance from the
// cell's top down to it, so a glyph's ascent and descent come out exactly.
// Pixels are white with the coverage as alpha.
#include "AtlasPacker.h"
#include "Command.h"
#include "ImageFiles.h"
#include "ResourceWriter.h"

#include "img/PngWriter.h"
#include "lang/Throwable.h"
#include "lang/UTFConverter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace tvhtool {

namespace {

const char* const DEFAULT_FACE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Glyph {
    unsigned code = 0;
    int width = 0; // the advance
    int height = 0;
    int baseline = 0; // cell top to baseline
    std::vector<uint8_t> alpha;
};

class FreeType {
public:
    FreeType() {
        if (FT_Init_FreeType(&library) != 0)
            throw lang::IOException("Cannot initialise FreeType");
    }
    ~FreeType() {
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// "A-B" or "A" with decimal or 0x hexadecimal code points.
void addRange(const char* text, std::set<unsigned>* codes) {
    char* end = nullptr;
    unsigned long a = std::strtoul(text, &end, 0);
    unsigned long b = a;
    if (end && *end == '-')
        b = std::strtoul(end + 1, &end, 0);
    if (!end || *end || end == text || b < a || b > 0xFFFF)
        throw lang::IOException(lang::Format("Bad character range \"{0}\" (codes 0 to 0xFFFF, as A or A-B)", text));
    for (unsigned long c = a; c <= b; ++c)
        codes->insert(static_cast<unsigned>(c));
}

void addText(const char* text, std::set<unsigned>* codes) {
    lang::UTFConverter utf8(lang::UTFConverter::UTF8);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* end = p + std::strlen(text);
    while (p < end) {
        int used = 0;
        uint32_t cp = 0;
        if (!utf8.decode(p, end, &used, &cp) || used <= 0)
            throw lang::IOException("The --chars text is not valid UTF-8");
        if (cp > 0xFFFF)
            throw lang::IOException(
                lang::Format("Character {0} lies outside the 16-bit range fonts can hold", static_cast<double>(cp)));
        codes->insert(cp);
        p += used;
    }
}

Glyph render(FT_Face face, unsigned code) {
    FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0)
        throw lang::IOException(lang::Format("The face has no glyph for character {0}", static_cast<double>(code)));
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        throw lang::IOException(lang::Format("FreeType cannot render character {0}", static_cast<double>(code)));
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    Glyph g;
    g.code = code;
    g.width = static_cast<int>((slot->advance.x + 32) >> 6);
    g.height = static_cast<int>(bm.rows);
    g.baseline = slot->bitmap_top;
    g.alpha.assign(static_cast<size_t>(g.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < static_cast<int>(bm.width); ++x) {
            int cx = slot->bitmap_left + x;
            if (cx < 0 || cx >= g.width)
                continue;
            const uint8_t* row = bm.buffer + y * bm.pitch;
            uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0) : row[x];
            g.alpha[static_cast<size_t>(y) * g.width + cx] = v;
        }
    }
    if (g.height == 0)
        g.baseline = 0;
    return g;
}

// The glyphs packed into one atlas; rects receives where each one went.
RgbaImage packAtlas(const std::vector<Glyph>& glyphs, int padding, std::vector<AtlasPacker::Rect>* rects) {
    rects->assign(glyphs.size(), AtlasPacker::Rect());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        (*rects)[i].width = glyphs[i].width;
        (*rects)[i].height = glyphs[i].height;
    }
    int width = 0, height = 0;
    if (!AtlasPacker(padding, 4096).pack(*rects, &width, &height))
        throw lang::IOException("The glyphs do not fit a 4096 x 4096 atlas");
    RgbaImage atlas;
    atlas.width = width;
    atlas.height = height;
    atlas.pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    // White everywhere (also in the padding), so that filtering at a glyph's
    // edge fades its alpha without darkening its colour.
    for (size_t p = 0; p < atlas.pixels.size(); p += 4)
        atlas.pixels[p] = atlas.pixels[p + 1] = atlas.pixels[p + 2] = 255;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const AtlasPacker::Rect& r = (*rects)[i];
        for (int y = 0; y < glyphs[i].height; ++y)
            for (int x = 0; x < glyphs[i].width; ++x)
                atlas.pixels[(static_cast<size_t>(r.y + y) * width + r.x + x) * 4 + 3] =
                    glyphs[i].alpha[static_cast<size_t>(y) * glyphs[i].width + x];
    }
    return atlas;
}

} // namespace

int runFont(int argc, char** argv) {
    std::string face = DEFAULT_FACE;
    int size = 16, tracking = 0, padding = 1;
    bool leadingGiven = false;
    int leading = 0;
    std::set<unsigned> codes;
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        bool more = i + 1 < argc;
        if (std::strcmp(argv[i], "--face") == 0 && more)
            face = argv[++i];
        else if (std::strcmp(argv[i], "--size") == 0 && more)
            size = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--tracking") == 0 && more)
            tracking = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--leading") == 0 && more) {
            leading = std::atoi(argv[++i]);
            leadingGiven = true;
        } else if (std::strcmp(argv[i], "--padding") == 0 && more)
            padding = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--range") == 0 && more)
            addRange(argv[++i], &codes);
        else if (std::strcmp(argv[i], "--chars") == 0 && more)
            addText(argv[++i], &codes);
        else
            args.push_back(argv[i]);
    }
    if (args.size() != 1 || size < 4 || size > 512 || padding < 0 || padding > 16 || tracking < -100 || tracking > 100)
        return usageError(*findCommand("font"));
    if (codes.empty())
        addRange("32-126", &codes);
    const std::string out = args[0];

    FreeType ft;
    if (FT_New_Face(ft.library, face.c_str(), 0, &ft.face) != 0)
        throw lang::IOException(lang::Format("Cannot open font face {0}", face.c_str()));
    if (FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(size)) != 0)
        throw lang::IOException(lang::Format("The face {0} has no size {1}", face.c_str(), static_cast<double>(size)));
    if (!leadingGiven) {
        // The face's line gap: line height less ascent and descent.
        const FT_Size_Metrics& m = ft.face->size->metrics;
        leading = static_cast<int>((m.height - (m.ascender - m.descender) + 32) >> 6);
    }

    std::vector<Glyph> glyphs;
    for (unsigned code : codes)
        glyphs.push_back(render(ft.face, code));

    std::vector<AtlasPacker::Rect> rects;
    RgbaImage atlas = packAtlas(glyphs, padding, &rects);
    const int width = atlas.width, height = atlas.height;

    // The atlas is the font file's name with ".png" for its extension, beside it.
    std::string imagePath = out;
    size_t dot = imagePath.find_last_of('.');
    size_t slash = imagePath.find_last_of('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        imagePath.resize(dot);
    imagePath += ".png";
    std::string imageName = imagePath.substr(slash == std::string::npos ? 0 : slash + 1);

    ByteWriter font;
    font.i16(1);
    font.utf(imageName);
    font.i16(checkedInt16(leading, "Leading", out));
    font.i16(tracking);
    font.i16(checkedInt16(static_cast<long long>(glyphs.size()), "Glyph count", out));
    for (size_t i = 0; i < glyphs.size(); ++i) {
        font.i16(static_cast<int>(glyphs[i].code));
        font.i16(rects[i].x);
        font.i16(rects[i].y);
        font.i16(glyphs[i].width);
        font.i16(glyphs[i].height);
        font.i16(glyphs[i].baseline);
    }
    ByteWriter chunks;
    chunks.chunk("FONT", font);
    std::vector<uint8_t> file = containerFile(chunks);
    img::writePng(imagePath.c_str(), atlas.pixels, atlas.width, atlas.height);
    writeFile(out.c_str(), file.data(), file.size());
    std::printf("%s: %zu glyphs at %d px in a %d x %d atlas %s\n", out.c_str(), glyphs.size(), size, width, height,
                imagePath.c_str());
    return 0;
}

} // namespace tvhtool
