// tvhtool bundle: packs a folder into data files and the bundleIndex.idx that
// the engine's file bundle reads. Each index line is
// "data file,file name,offset,size", both names relative to the folder that
// holds the index, which is the game's data folder at run time.
#include "Command.h"
#include "DataCrypt.h"

#include "lang/Throwable.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace tvhtool {

namespace fs = std::filesystem;

namespace {

// Offsets in the index are 32-bit; data files stay well below that.
constexpr long long DEFAULT_DATA_FILE_LIMIT = 256LL * 1024 * 1024;

std::string dataFileName(int index) { return "data" + std::to_string(index) + ".dat"; }

} // namespace

int runBundle(int argc, char** argv) {
    long long limit = DEFAULT_DATA_FILE_LIMIT;
    std::vector<std::string> rest;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--max-size" && i + 1 < argc) {
            limit = std::atoll(argv[++i]);
            if (limit <= 0)
                return usageError(*findCommand("bundle"));
        } else if (a.rfind("--", 0) == 0) {
            return usageError(*findCommand("bundle"));
        } else {
            rest.push_back(a);
        }
    }
    if (rest.size() != 2)
        return usageError(*findCommand("bundle"));
    fs::path in = rest[0], out = rest[1];
    std::error_code ec;
    if (!fs::is_directory(in, ec))
        throw lang::FileNotFoundException(lang::Format("{0}: not a folder", in.string().c_str()));
    fs::create_directories(out, ec);

    fs::path outCanonical = fs::weakly_canonical(out, ec);
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(in)) {
        if (!e.is_regular_file())
            continue;
        fs::path p = fs::weakly_canonical(e.path(), ec);
        // Never pack an earlier bundle's own files.
        if (p.parent_path() == outCanonical && (p.filename() == "bundleIndex.idx" || p.extension() == ".dat"))
            continue;
        files.push_back(e.path());
    }
    // A fixed order makes the same folder give the same bundle.
    std::sort(files.begin(), files.end());

    std::string index;
    int dataIndex = 0;
    long long offset = 0;
    std::ofstream data(out / dataFileName(0), std::ios::binary | std::ios::trunc);
    for (const fs::path& file : files) {
        std::vector<uint8_t> bytes = readFileBytes(file);
        if (static_cast<long long>(bytes.size()) > 0x7fffffffLL)
            throw lang::IOException(lang::Format("{0}: too large for a bundle", file.string().c_str()));
        if (offset > 0 && offset + static_cast<long long>(bytes.size()) > limit) {
            data.close();
            if (!data)
                throw lang::IOException(lang::Format("Failed to write {0}", dataFileName(dataIndex).c_str()));
            data.open(out / dataFileName(++dataIndex), std::ios::binary | std::ios::trunc);
            offset = 0;
        }
        std::string name = fs::relative(file, in).generic_string();
        if (name.find_first_of(",\r\n") != std::string::npos)
            throw lang::Exception(lang::Format("{0}: a bundled name cannot hold a comma or line break", name.c_str()));
        data.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        index += dataFileName(dataIndex) + "," + name + "," + std::to_string(offset) + "," +
                 std::to_string(bytes.size()) + "\n";
        offset += static_cast<long long>(bytes.size());
    }
    data.close();
    if (!data)
        throw lang::IOException(lang::Format("Failed to write {0}", dataFileName(dataIndex).c_str()));
    if (files.empty())
        throw lang::Exception(
            lang::Format("{0}: nothing to bundle (the engine reads an empty index as damaged)", in.string().c_str()));
    writeFileBytes(out / "bundleIndex.idx", std::vector<uint8_t>(index.begin(), index.end()));
    std::printf("%d files in %d data file(s)\n", static_cast<int>(files.size()), dataIndex + 1);
    return 0;
}

} // namespace tvhtool
