/*
 * Maps a file name to a FileFormat by its last three characters, folded to lower case, and maps a
 * FileFormat back to its display name. Both functions walk the one KINDS table in order, so each
 * kind's ending and name sit together in a single row.
 */
#include "io/FileFormat.h"

#include <cstring>

namespace io {

namespace {

struct Kind {
    FileFormat format;
    const char* ending;
    const char* name;
};

const Kind KINDS[] = {
    {FILEFORMAT_BMP, "bmp", "BMP"},  {FILEFORMAT_TGA, "tga", "TGA"}, {FILEFORMAT_JPG, "jpg", "JPEG"},
    {FILEFORMAT_DDS, "dds", "DDS"},  {FILEFORMAT_PSD, "psd", "PSD"}, {FILEFORMAT_PNG, "png", "PNG"},
    {FILEFORMAT_PCX, "pcx", "PCX"},  {FILEFORMAT_PNM, "pnm", "PNM"}, {FILEFORMAT_GIF, "gif", "GIF"},
    {FILEFORMAT_TIF, "tif", "TIFF"}, {FILEFORMAT_NTX, "ntx", "NTX"}, {FILEFORMAT_PVR, "pvr", "PVR"},
    {FILEFORMAT_WAV, "wav", "WAV"},  {FILEFORMAT_MP3, "mp3", "MP3"}, {FILEFORMAT_HGR, "hgr", "HGR"},
};

} // namespace

FileFormat fileFormat(const char* name) {
    if (!name)
        return FILEFORMAT_UNKNOWN;
    size_t len = std::strlen(name);
    if (len <= 4)
        return FILEFORMAT_UNKNOWN;
    char tail[4];
    for (int i = 0; i < 3; ++i) {
        // Example: "Photo.JPG" has length 9, so indices 6, 7 and 8 are read, giving "jpg" and
        // FILEFORMAT_JPG.
        char c = name[len - 3 + static_cast<size_t>(i)];
        // Only ASCII A to Z are folded; any other byte is compared as it is.
        tail[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    tail[3] = 0;
    for (const Kind& k : KINDS) {
        if (std::strcmp(tail, k.ending) == 0)
            return k.format;
    }
    return FILEFORMAT_UNKNOWN;
}

const char* fileFormatName(FileFormat format) {
    for (const Kind& k : KINDS) {
        if (k.format == format)
            return k.name;
    }
    // Any value that has no row in KINDS ends up here.
    return "unknown";
}

} // namespace io
