#include "io/FileFormat.h"

#include <cstring>

namespace io {

FileFormat fileFormat(const char* name) {
    static const char* const endings[] = {"bmp", "tga", "jpg", "dds", "psd", "png", "pcx", "pnm",
                                          "gif", "tif", "ntx", "pvr", "wav", "mp3", "hgr"};
    if (!name)
        return FILEFORMAT_UNKNOWN;
    size_t len = std::strlen(name);
    if (len <= 4)
        return FILEFORMAT_UNKNOWN;
    char tail[4];
    for (int i = 0; i < 3; ++i) {
        char c = name[len - 3 + static_cast<size_t>(i)];
        tail[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    tail[3] = 0;
    for (int i = 0; i < 15; ++i) {
        if (std::strcmp(tail, endings[i]) == 0)
            return static_cast<FileFormat>(i + 1);
    }
    return FILEFORMAT_UNKNOWN;
}

} // namespace io
