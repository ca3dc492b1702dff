/*
 * Decides whether a build slot's output is up to date. stamp renders the inputs as text: the extra
 * line, then one line per file with its path, size and write time. keep stores that text in the
 * slot's stamp file after a build. fresh compares a new stamp with the stored one. clear removes
 * the whole slot, stamp included, so a slot stays stale from clear until keep.
 */
#include "BuildCache.h"

#include "DataCrypt.h"

#include <algorithm>

namespace tvhtool {

namespace fs = std::filesystem;

namespace {

// A file whose times cannot be read is written as size 0 and time 0.
void describe(const fs::path& file, std::string* out) {
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    auto time = fs::last_write_time(file, ec).time_since_epoch().count();
    *out += file.generic_string() + " " + std::to_string(ec ? 0 : size) + " " + std::to_string(ec ? 0 : time) + "\n";
}

} // namespace

// Listing each file inside a directory input means that adding, removing or touching any file
// changes the stamp.
std::string BuildCache::stamp(const std::vector<fs::path>& inputs, const std::string& extra) {
    std::string text = extra + "\n";
    for (const fs::path& input : inputs) {
        std::error_code ec;
        if (!fs::is_directory(input, ec)) {
            describe(input, &text); // a missing file stamps as size 0, time 0
            continue;
        }
        std::vector<fs::path> files;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(input))
            if (e.is_regular_file())
                files.push_back(e.path());
        // Directory iteration order is unspecified, so the paths are sorted to keep the stamp
        // stable between runs.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
            describe(file, &text);
    }
    return text;
}

bool BuildCache::fresh(const std::string& slot, const std::string& stamp) const {
    std::error_code ec;
    fs::path file = m_folder / slot / "stamp";
    // A slot counts as fresh only if its stamp file and its output folder both exist.
    if (!fs::exists(file, ec) || !fs::is_directory(folder(slot), ec))
        return false;
    std::vector<uint8_t> kept = readFileBytes(file);
    // The stamps must match exactly; any change in paths, sizes, times or the extra text makes the
    // slot stale.
    return std::string(kept.begin(), kept.end()) == stamp;
}

// Removes old outputs and the stamp together, then recreates an empty output folder for the
// rebuild.
void BuildCache::clear(const std::string& slot) const {
    fs::remove_all(m_folder / slot);
    fs::create_directories(folder(slot));
}

// Call this only after the slot's outputs are complete, because a stored stamp makes fresh report
// success.
void BuildCache::keep(const std::string& slot, const std::string& stamp) const {
    writeFileBytes(m_folder / slot / "stamp", std::vector<uint8_t>(stamp.begin(), stamp.end()));
}

} // namespace tvhtool
