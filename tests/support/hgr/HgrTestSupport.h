// What the scene-layer tests share: the debug output of a test, a scratch
// folder, and a context without a device that hands out recording textures
// and shaders.
#pragma once

#include "gr/Context.h"
#include "support/gr/FakeShader.h"
#include "gr/Texture.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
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

class NamedTexture : public gr::Texture {
public:
    explicit NamedTexture(const lang::String& name) : m_name(name) {}
    int width() const override { return 4; }
    int height() const override { return 4; }
    void format(gr::SurfaceFormat* f) const override { *f = gr::SurfaceFormat::SURFACE_A8B8G8R8; }
    void blt(int, int, const void*, int, int, int, int, gr::SurfaceFormat, const void*, gr::SurfaceFormat) override {}
    const lang::String& name() const override { return m_name; }
    void setName(const lang::String& name) override { m_name = name; }

private:
    lang::String m_name;
};

// Keeps the textures it is given by parameter name.
class RecordingShader : public gr_test::FakeShader {
public:
    explicit RecordingShader(int priority) : m_priority(priority) {}
    lang::Ptr<gr::Shader> clone() const override { return new RecordingShader(m_priority); }
    void setTexture(const char* name, gr::Texture* texture) override { textures[name] = texture; }
    gr::Texture* getTexture(const char* name) const override {
        auto it = textures.find(name);
        return it == textures.end() ? nullptr : it->second.get();
    }
    int priority() const override { return m_priority; }

    std::map<std::string, lang::Ptr<gr::Texture>> textures;

private:
    int m_priority;
};

// Counts its loads; names listed in missing fail to load.
class LoadingContext : public gr::Context {
public:
    explicit LoadingContext(gr::RendererType type = gr::RENDERER_GL2) : m_type(type) { setSize(320, 200); }

    lang::Ptr<gr::Texture> loadTexture(const lang::String& fileName) override {
        loads[fileName.c_str()]++;
        if (missing.count(fileName.c_str()))
            throw lang::IOException(lang::Format("Failed to open {0}", fileName));
        return new NamedTexture(fileName);
    }
    void beginScene() override {}
    void endScene() override {}
    void present() override {}
    void clear(uint32_t, bool, bool, bool) override {}
    gr::RendererType rendererType() const override { return m_type; }

    std::map<std::string, int> loads;
    std::map<std::string, int> shaderLoads;
    std::set<std::string> missing;
    int shaderPriority = 0;

protected:
    lang::Ptr<gr::Shader> loadShader(const lang::String& name, const lang::String&, int) override {
        shaderLoads[name.c_str()]++;
        return new RecordingShader(shaderPriority);
    }
    std::vector<uint8_t> readBackBuffer(int* w, int* h) override {
        *w = *h = 0;
        return {};
    }

private:
    gr::RendererType m_type;
};

} // namespace hgr_test
