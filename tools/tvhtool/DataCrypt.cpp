/*
 * Supplies what the encrypt and decrypt commands share. parseCryptArguments turns the command line
 * into a DataKey and input and output paths. transformTree reads each file, hands its bytes to the
 * caller's transform and writes the result to the mirrored output path. isPlainText lets a caller
 * judge decrypted bytes. File and key errors are thrown as lang exceptions, while bad usage makes
 * parseCryptArguments return false.
 */
#include "DataCrypt.h"

#include "lang/Throwable.h"
#include "tvh/DataKeys.h"

#include <cstring>
#include <fstream>

namespace tvhtool {

namespace fs = std::filesystem;

namespace {

// Value of one hex digit in either case, or -1 for any other character.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

DataKey parseDataKey(const std::string& text) {
    DataKey key;
    if (text == "script") {
        std::memcpy(key.bytes, tvh::SCRIPT_KEY, sizeof key.bytes);
        return key;
    }
    if (text == "save") {
        std::memcpy(key.bytes, tvh::SAVE_KEY, sizeof key.bytes);
        return key;
    }
    // Two digits per byte, high digit first: "0aFF..." gives bytes 0x0a and 0xff. The loop stops
    // at the first bad digit and the whole text is then rejected.
    bool ok = text.size() == 64;
    for (size_t i = 0; ok && i < 32; ++i) {
        int hi = hexValue(text[2 * i]), lo = hexValue(text[2 * i + 1]);
        ok = hi >= 0 && lo >= 0;
        key.bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    if (!ok)
        throw lang::Exception(lang::Format("Bad key \"{0}\": expected script, save or 64 hex digits", text.c_str()));
    return key;
}

std::vector<uint8_t> readFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw lang::IOException(lang::Format("Failed to open {0}", path.string().c_str()));
    // Reads the whole file through stream iterators. Only bad() marks a read error; reaching the
    // end of the file does not set it.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw lang::IOException(lang::Format("Failed to read {0}", path.string().c_str()));
    return bytes;
}

void writeFileBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    // A failure to create the folders is not reported here. It shows up as the open below failing,
    // and the write error is thrown.
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes, so the check after it also catches errors that only appear when buffered
    // bytes are written.
    out.close();
    if (!out)
        throw lang::IOException(lang::Format("Failed to write {0}", path.string().c_str()));
}

bool isPlainText(const uint8_t* p, size_t size) {
    size_t i = 0;
    while (i < size) {
        uint8_t c = p[i];
        // Among single bytes, DEL and every control character except tab, line feed, carriage
        // return and form feed make the bytes non-text.
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c == 0x7f)
                return false;
            ++i;
            continue;
        }
        // The lead byte gives the number of continuation bytes: 110xxxxx one, 1110xxxx two,
        // 11110xxx three. A stray continuation byte gives -1. For é, 0xc3 0xa9, extra is 1, and
        // the test below needs index i + 1 to lie inside size.
        int extra = (c & 0xe0) == 0xc0 ? 1 : (c & 0xf0) == 0xe0 ? 2 : (c & 0xf8) == 0xf0 ? 3 : -1;
        // Overlong lead bytes and code points above U+10FFFF are not text.
        if (extra < 0 || c == 0xc0 || c == 0xc1 || c > 0xf4 || i + static_cast<size_t>(extra) >= size)
            return false;
        for (int k = 1; k <= extra; ++k)
            if ((p[i + k] & 0xc0) != 0x80)
                return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

int transformTree(const fs::path& in, const fs::path& out,
                  const std::function<std::vector<uint8_t>(const fs::path&, const std::vector<uint8_t>&)>& transform) {
    std::error_code ec;
    if (!fs::exists(in, ec))
        throw lang::FileNotFoundException(lang::Format("{0}: no such file or folder", in.string().c_str()));
    if (!fs::is_directory(in, ec)) {
        writeFileBytes(out, transform(in, readFileBytes(in)));
        return 1;
    }
    // Collected first, so that an output folder inside the input is not walked
    // while it fills.
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(in))
        if (e.is_regular_file())
            files.push_back(e.path());
    for (const fs::path& file : files)
        writeFileBytes(out / fs::relative(file, in), transform(file, readFileBytes(file)));
    return static_cast<int>(files.size());
}

bool parseCryptArguments(int argc, char** argv, DataKey* key, std::string* in, std::string* out) {
    std::string keyText = "script";
    std::vector<std::string> rest;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--key") {
            // --key without a value, or any other argument starting with --, is bad usage. A later
            // --key replaces an earlier one.
            if (++i >= argc)
                return false;
            keyText = argv[i];
        } else if (a.rfind("--", 0) == 0) {
            return false;
        } else {
            rest.push_back(a);
        }
    }
    if (rest.size() != 2)
        return false;
    *key = parseDataKey(keyText);
    *in = rest[0];
    *out = rest[1];
    return true;
}

} // namespace tvhtool
