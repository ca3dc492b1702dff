// A fresh folder for one test, removed with everything in it.
#pragma once

#include <string>

namespace tvhtest {

class TempDir {
public:
    // Made under the system's temporary folder, named "tvh-<label>-" and a
    // unique suffix, so that test processes running at once never share it.
    explicit TempDir(const std::string& label = "test");
    ~TempDir();

    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // path() + "/" + name.
    std::string file(const std::string& name) const;

    // Writes the bytes to the file, making its folders as needed.
    void write(const std::string& name, const std::string& bytes) const;
    // The whole file; empty when it cannot be read.
    std::string read(const std::string& name) const;

private:
    std::string m_path;
};

} // namespace tvhtest
