#include "support/game/GameTestSupport.h"

#include "io/FileInputStream.h"
#include "lang/Throwable.h"
#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace game_test {

namespace {

int pow2(int v) {
    int p = 1;
    while (p < v)
        p *= 2;
    return p;
}

} // namespace

FakeImage::FakeImage(std::vector<Draw>* draws, int w, int h, bool withTexture) : m_draws(draws), m_w(w), m_h(h) {
    if (withTexture)
        m_texture = new FakeTexture(pow2(w), pow2(h));
}

void FakeImage::drawMapped(gr::Context*, float x, float y, float w, float h, const float uv[8]) {
    Draw d{x, y, w, h, true, {}, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        d.uv[i] = uv[i];
    m_draws->push_back(d);
}

void FakeImage::drawRegion(gr::Context*, float x, float y, int sx, int sy, int sw, int sh, float dw, float dh) {
    m_draws->push_back(Draw{x, y, dw, dh, false, {}, sx, sy, sw, sh});
}

// Opens the file as the real contexts do, so that the installed bundle is
// consulted and a folder is refused.
lang::Ptr<gr::Image> FakeContext::loadImage(const lang::String& fileName) {
    io::FileInputStream f(fileName);
    unsigned char header[24] = {};
    int got = f.read(header, 24);
    int w = 64, h = 32;
    if (got == 24 && header[1] == 'P' && header[2] == 'N' && header[3] == 'G') {
        w = (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
        h = (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23];
    }
    loaded.push_back(fileName.c_str());
    return new FakeImage(&draws, w, h, textures);
}

std::string scratchDir(const std::string& name) {
    // CTest runs every case as its own process, several at once: each process
    // gets its own folders, removed when it ends.
    static tvhtest::TempDir root("game");
    std::filesystem::path dir = root.file(name);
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
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace game_test
