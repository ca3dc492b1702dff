// What the scene-layer tests share: the debug output of a test, a scratch
// folder, and the recording context, which hands out recording textures and
// shaders.
#pragma once

#include "support/gr/RecordingContext.h"

#include "lang/Debug.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace hgr_test {

class DebugCapture {
public:
    std::string text;
    DebugCapture() { m_previous = lang::setDebugSink(&DebugCapture::sink, this); }
    ~DebugCapture() { lang::setDebugSink(m_previous, nullptr); }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

private:
    lang::DebugSink m_previous;
    static void sink(const char* t, void* user) { static_cast<DebugCapture*>(user)->text += t; }
};

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/tvh-hgr-XXXXXX";
        const char* made = mkdtemp(pattern);
        m_path = made ? made : "";
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::binary) << text;
        return file(name);
    }

private:
    std::string m_path;
};

} // namespace hgr_test
