// What `tvhtool build` keeps between builds: the results of its slow steps
// (SVG drawings, outside programs) each under a slot name, with a stamp of
// what they were made from, so that a rebuild redoes only steps whose sources
// changed. The stamp names each source file with its size and modification
// time, plus whatever else the step depends on (sizes, arguments).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tvhtool {

class BuildCache {
public:
    explicit BuildCache(const std::filesystem::path& folder) : m_folder(folder) {}

    // Every file of inputs (folders taken whole) and extra, as one text.
    static std::string stamp(const std::vector<std::filesystem::path>& inputs, const std::string& extra);

    // The folder that holds the slot's result.
    std::filesystem::path folder(const std::string& slot) const { return m_folder / slot / "files"; }
    // True when the slot holds a result made from exactly this stamp.
    bool fresh(const std::string& slot, const std::string& stamp) const;
    // Empties the slot before its result is made; the stamp is written by
    // keep() only once the result is whole, so a failed step is redone.
    void clear(const std::string& slot) const;
    void keep(const std::string& slot, const std::string& stamp) const;

private:
    std::filesystem::path m_folder;
};

} // namespace tvhtool
