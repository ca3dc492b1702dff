// The image file formats the engine reads, one handler each, in the manner of
// a codec table: the handler names the file kind it reads (io::FileFormat, as
// the file's name gives it) and opens a decoder over a stream, which reads and
// checks the header; the decoder then reads the levels. A new format is one
// file with its decoder and handler, and one entry in ImageFormats.cpp.
#pragma once

#include "img/ImageDecoder.h"
#include "io/FileFormat.h"

#include <memory>

namespace img {

struct ImageFormat {
    io::FileFormat kind;
    // Reads and checks the header of the stream's file (name is the stream's,
    // for messages); throws IOException, naming the stream, for a file that is
    // not one of this format's.
    std::unique_ptr<ImageDecoder> (*open)(io::InputStream* in, const lang::String& name);
};

// The handler of the kind, or null when no format of the table reads it.
const ImageFormat* findImageFormat(io::FileFormat kind);

} // namespace img
