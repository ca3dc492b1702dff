/*
 * Gives one test a scratch directory made by mkdtemp, writes and reads files in it as raw bytes,
 * and deletes the whole tree when the object is destroyed.
 */
#pragma once
// A fresh directory under /tmp for one test, removed with everything in it.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace iotest {

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/tvh-io-XXXXXX";
        const char* made = mkdtemp(pattern);
        // If mkdtemp fails, m_path stays empty and the destructor removes nothing.
        m_path = made ? made : "";
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const {
        // Creates missing parent folders, so a name like "sub/file" can be written directly.
        std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
        std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        // The extra parentheses stop the line being parsed as a function declaration. A missing
        // file reads as "".
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
};

} // namespace iotest
