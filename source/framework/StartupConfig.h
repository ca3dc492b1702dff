// The start-up configuration read from config.lua.
#pragma once

#include "lang/Array.h"
#include "lang/String.h"

namespace framework {

struct StartupConfig {
    lang::String name;
    int width = 800;
    int height = 600;
    bool fullscreen = false;
    bool showCursor = true;
    bool captureMouse = false;
    int iconResource = 0;
    // Quarter turns of the logical screen, 0-3.
    int orientation = 0;
    // Frames per second; 0 means no limit.
    int frameRate = 0;
    lang::String publisher;
    lang::String product;
    // Renderer codes (gr::RendererType) in order of preference.
    lang::Array<int> renderers;
    bool singleton = false;
    // Wait for the display's refresh when presenting (swap interval 1); off,
    // frames are shown as soon as they are drawn.
    bool vsync = true;

    // Data folder as written in config.lua; relative paths are taken from the
    // folder that holds config.lua, which is the working directory once the
    // program has started.
    lang::String dataPath;
    lang::String imagePath;
    lang::String fontPath;
    lang::String audioPath;
    lang::String localizationPath;
    lang::String levelPath;
    lang::String scriptPath;
    lang::String deviceModel;
    // "http://host[:port]" of the version service; empty when there is none.
    lang::String versionServer;
};

} // namespace framework
