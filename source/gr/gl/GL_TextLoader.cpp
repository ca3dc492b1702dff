/*
 * Builds shader source text. The directive lines come first, then the file contents; then the
 * first remaining #include line is repeatedly replaced by the file it names until none are left.
 * Every included name, even one met inside an included file, is resolved against the directory of
 * the top-level path. Each name is allowed once per load, so the same file included from two
 * places also raises the cyclic-dependency error.
 */
#include "gr/gl/GL_TextLoader.h"

#include "io/FileInputStream.h"
#include "lang/Throwable.h"

#include <vector>

namespace gr {

lang::String GL_TextLoader::readFile(const lang::String& path) {
    io::FileInputStream in(path);
    std::vector<char> bytes;
    char buffer[4096];
    for (;;) {
        // A result of zero or less ends the read loop.
        int n = in.read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    // The text stops at a NUL byte, as a zero-terminated read would.
    int length = 0;
    // For example, the bytes "abc\0def" produce the text "abc".
    while (length < static_cast<int>(bytes.size()) && bytes[length] != 0)
        ++length;
    return lang::String(bytes.data(), length);
}

lang::String GL_TextLoader::directoryOf(const lang::String& path) {
    int slash = path.lastIndexOf('/');
    int backslash = path.lastIndexOf('\\');
    // Whichever separator comes last wins. For example, "fx\gl/a.fx" gives "fx\gl/".
    if (backslash > slash)
        slash = backslash;
    return slash >= 0 ? path.substring(0, slash + 1) : lang::String();
}

lang::String GL_TextLoader::load(const lang::Array<lang::String>& directives, const lang::String& path) {
    lang::String text;
    for (const lang::String& line : directives) {
        text += line;
        text += '\n';
    }
    text += readFile(path);

    const lang::String directory = directoryOf(path);
    lang::Array<lang::String> included;
    for (;;) {
        // The search restarts from the start each time, so spliced text is scanned again and
        // nested includes expand. An "#include" inside a comment also matches.
        int at = text.indexOf("#include");
        if (at < 0)
            break;
        int lineEnd = at;
        // The line ends at '\n' or '\r'. That character stays in the text after the splice.
        while (lineEnd < text.length() && text[lineEnd] != '\n' && text[lineEnd] != '\r')
            ++lineEnd;
        int open = text.indexOf('"', at);
        int close = open >= 0 ? text.indexOf('"', open + 1) : -1;
        // Both quotes must lie on the include line. For example, #include <a.h> throws.
        if (open < 0 || close < 0 || open >= lineEnd || close >= lineEnd)
            throw lang::GraphicsException(lang::Format("File {0}: Malformed #include!", path));
        lang::String name = text.substring(open + 1, close);
        // Names are compared as written, so "a.fx" and "./a.fx" count as different files.
        bool seen = name == path;
        for (const lang::String& earlier : included)
            seen = seen || earlier == name;
        if (seen)
            throw lang::GraphicsException(
                lang::Format("File {0} contains cyclic dependencies ({1}) which are not supported!", path, name));
        included.add(name);
        lang::String body = readFile(directory + name);
        // Replaces everything from "#include" to the line end; any text before it on the same line
        // stays.
        text = text.substring(0, at) + body + text.substring(lineEnd);
    }
    return text;
}

} // namespace gr
