// What encrypt and decrypt share: the --key option and the walk over a file or
// a whole folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tvhtool {

struct DataKey {
    uint8_t bytes[32];
};

// "script", "save" or 64 hex digits. Throws lang::Exception for anything else.
DataKey parseDataKey(const std::string& text);

std::vector<uint8_t> readFileBytes(const std::filesystem::path& path);
// Creates the parent folders. Throws lang::IOException when writing fails.
void writeFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// True when the bytes are UTF-8 text without control characters other than
// tab, line feed, carriage return and form feed: what a Lua source may hold.
bool isPlainText(const uint8_t* data, size_t size);

// Applies transform to in and writes out; for a folder, to every regular file
// below it, mirrored under out. Returns the number of files written.
int transformTree(
    const std::filesystem::path& in, const std::filesystem::path& out,
    const std::function<std::vector<uint8_t>(const std::filesystem::path&, const std::vector<uint8_t>&)>& transform);

// Parses "[--key K] IN OUT"; the key defaults to the script key. False on bad usage.
bool parseCryptArguments(int argc, char** argv, DataKey* key, std::string* in, std::string* out);

} // namespace tvhtool
