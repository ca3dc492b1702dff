// File type from the last three letters of a file name, shared by the image,
// texture and audio loaders and by tvhtool: one table (FileFormat.cpp) holds
// each kind's ending and its name.
#pragma once

#include "lang/String.h"

namespace io {

enum FileFormat {
    FILEFORMAT_UNKNOWN = 0,
    FILEFORMAT_BMP = 1,
    FILEFORMAT_TGA = 2,
    FILEFORMAT_JPG = 3,
    FILEFORMAT_DDS = 4,
    FILEFORMAT_PSD = 5,
    FILEFORMAT_PNG = 6,
    FILEFORMAT_PCX = 7,
    FILEFORMAT_PNM = 8,
    FILEFORMAT_GIF = 9,
    FILEFORMAT_TIF = 10,
    FILEFORMAT_NTX = 11,
    FILEFORMAT_PVR = 12,
    FILEFORMAT_WAV = 13,
    FILEFORMAT_MP3 = 14,
    FILEFORMAT_HGR = 15,
};

// Only the characters are compared, not a dot: "x.jpeg" is unknown, "abcpng"
// is FILEFORMAT_PNG. Names of 4 characters or fewer are unknown.
FileFormat fileFormat(const char* name);
inline FileFormat fileFormat(const lang::String& name) { return fileFormat(name.c_str()); }

// What the kind is called ("PNG", "JPEG", "MP3"); "unknown" for
// FILEFORMAT_UNKNOWN.
const char* fileFormatName(FileFormat format);

} // namespace io
