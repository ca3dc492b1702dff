/*
 * Gives each test process its own scratch folders under one temporary root, writes files after
 * creating their parent folders, and runs the tvhtool program through a shell, capturing its
 * output and exit status.
 */
#include "support/game/GameTestSupport.h"

#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace game_test {

std::string scratchDir(const std::string& name) {
    // CTest runs every case as its own process, several at once: each process
    // gets its own folders, removed when it ends.
    static tvhtest::TempDir root("game");
    std::filesystem::path dir = root.file(name);
    // Removing first means a name reused within one process starts empty again.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeText(const std::string& path, const std::string& text) {
    writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

int runTool(const std::string& args, std::string* out) {
    // 2>&1 sends standard error into the pipe too, so out holds both streams.
    std::string cmd = std::string(TVHTOOL_PATH) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string text;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), p)) > 0)
        text.append(buf, n);
    int status = pclose(p);
    if (out)
        *out = text;
    // A tool stopped by a signal returns -1 instead of an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace game_test
