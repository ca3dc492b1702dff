// Reads effect and program texts: directive lines in front, #include lines
// replaced by the named files.
#pragma once

#include "lang/Array.h"
#include "lang/String.h"

namespace gr {

class GL_TextLoader {
public:
    // Reads the file, puts every directive line (each followed by a line feed)
    // in front, and replaces each "#include "name"" line by the named file,
    // resolved against the directory of path. Throws GraphicsException
    // "File {0}: Malformed #include!" and, for a name met twice or equal to
    // path, "File {0} contains cyclic dependencies ({1}) which are not supported!".
    static lang::String load(const lang::Array<lang::String>& directives, const lang::String& path);

    // The whole file as text; IOException when it cannot be read.
    static lang::String readFile(const lang::String& path);
    // The directory part of a path including its last '/', or "".
    static lang::String directoryOf(const lang::String& path);
};

} // namespace gr
