// Shared pieces of the resource tests: the recording context opening image
// files, byte builders for hand-made resource files, and scratch folders.
#pragma once

#include "support/gr/RecordingContext.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game_test {

using gr_test::ImageDraw;
using gr_test::RecordingImage;

// The recording context as the resource tests use it: images are opened as
// the real contexts open them (so the installed bundle is consulted and a
// folder is refused); PNG files get their real size, others 64 x 32.
struct ResourceContext : gr_test::RecordingContext {
    ResourceContext() {
        openFiles = true;
        imageWidth = 64;
        imageHeight = 32;
    }
};

// Big-endian writer for hand-made resource files.
class Bytes {
public:
    Bytes& u8(int v) {
        data.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Bytes& i16(int v) { return u8(v >> 8).u8(v); }
    Bytes& i32(int64_t v) {
        return u8(static_cast<int>(v >> 24))
            .u8(static_cast<int>(v >> 16))
            .u8(static_cast<int>(v >> 8))
            .u8(static_cast<int>(v));
    }
    Bytes& utf(const std::string& s) {
        i16(static_cast<int>(s.size()));
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& tag(const char* id) {
        for (int i = 0; i < 4; ++i)
            u8(id[i]);
        return *this;
    }
    Bytes& raw(const Bytes& b) {
        data.insert(data.end(), b.data.begin(), b.data.end());
        return *this;
    }
    Bytes& chunk(const char* id, const Bytes& b) { return tag(id).i32(static_cast<int64_t>(b.data.size())).raw(b); }
    // "TUV8", the length of the rest, then this.
    Bytes container() const {
        Bytes f;
        f.tag("TUV8").i32(static_cast<int64_t>(data.size())).raw(*this);
        return f;
    }
    std::vector<uint8_t> data;
};

// A fresh, empty folder of that name, kept until the test process ends.
std::string scratchDir(const std::string& name);
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
void writeText(const std::string& path, const std::string& text);
// The tvhtool program; its output goes to out.
int runTool(const std::string& args, std::string* out = nullptr);

} // namespace game_test
