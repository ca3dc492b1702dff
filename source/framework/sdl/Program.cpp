#include "framework/Program.h"

#include "framework/ConfigReader.h"
#include "framework/EventReplay.h"
#include "framework/FrameTick.h"
#include "framework/LogApp.h"
#include "framework/MainLoop.h"
#include "framework/PointerMapping.h"
#include "framework/StartupConfig.h"
#include "framework/SystemClock.h"
#include "framework/posix/SingleInstance.h"
#include "framework/sdl/MessageBoxes.h"
#include "framework/sdl/OSSdl.h"
#include "gr/CreateContext.h"
#include "hgr/DefaultResourceManager.h"
#include "img/PngWriter.h"
#include "io/AppDataFolder.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"

#include <SDL.h>

#include <exception>
#include <memory>
#include <unistd.h>

namespace framework {

namespace {

lang::String currentDirectory() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? lang::String(buf) : lang::String(".");
}

// The folder part of a path: the text before its last '/', or "" when it has none.
lang::String folderOf(const lang::String& path) {
    int slash = path.lastIndexOf('/');
    if (slash == 0)
        return "/";
    return slash > 0 ? path.substring(0, slash) : lang::String();
}

lang::String programPath() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? lang::String(buf, static_cast<int>(n)) : lang::String();
}

void changeDirectory(const lang::String& folder) {
    if (!folder.empty() && chdir(folder.c_str()) != 0)
        lang::debugPrint("framework: cannot change to %s\n", folder.c_str());
}

// Everything the run owns, released in the order shutdown needs.
struct Run {
    std::unique_ptr<OSSdl> os;
    std::unique_ptr<SingleInstance> instance;
    lang::Ptr<gr::Context> context;
    std::unique_ptr<App> app;
    bool sdlStarted = false;
    bool fullscreenChosen = false;
    bool shutDown = false;

    void shutdown() {
        if (shutDown)
            return;
        shutDown = true;
        if (os)
            os->releasePointer();
        // The listener thread posts to the SDL queue; it goes before SDL does.
        instance.reset();
        if (os) {
            os->setApp(nullptr);
            os->setContext(nullptr);
            os->setLoop(nullptr);
        }
        // The resource manager holds the context and what it loaded with it.
        hgr::ResourceManager::install(nullptr);
        app.reset();
        io::AppDataFolder::set(lang::String());
        context = nullptr;
        os.reset();
        if (sdlStarted)
            SDL_Quit();
    }
};

// A path given on the command line, taken from the working directory the
// program was started in (the start-up changes it later).
lang::String fromStartDirectory(const lang::String& path) {
    if (path.empty() || path.startsWith("/"))
        return path;
    return currentDirectory() + "/" + path;
}

// Reads the configuration file named on the command line, or config.lua
// beside the program. Its folder becomes the working directory, so that the
// data paths inside it are relative to it.
StartupConfig readConfiguration(OSSdl& os, const lang::Array<lang::String>& args) {
    lang::String configPath;
    if (args.size() > 1) {
        configPath = fromStartDirectory(args[1]);
        changeDirectory(folderOf(configPath));
    } else {
        changeDirectory(folderOf(programPath()));
        configPath = "config.lua";
    }
    lang::debugPrint("Current working directory is %s\n", currentDirectory().c_str());
    for (int i = 0; i < args.size(); ++i)
        lang::debugPrint("Argv[%d]: %s\n", i, args[i].c_str());

    StartupConfig config;
    ConfigReader::readFile(os.basePath() + configPath, config);
    return config;
}

// False when another instance runs; it has then been asked to come to the front.
bool claimSingleInstance(Run& run, const lang::String& program) {
    run.instance = std::make_unique<SingleInstance>(program);
    if (!run.instance->acquire()) {
        lang::debugPrint("framework: another instance runs; asked it to come to the front\n");
        return false;
    }
    OSSdl* os = run.os.get();
    run.instance->setRaiseHandler([os] { os->requestRaise(); });
    return true;
}

// The per-user folder "<publisher>/<product>" for saved files, created when missing.
void chooseAppDataFolder(const StartupConfig& config) {
    if (config.publisher.empty() || config.product.empty())
        return;
    if (char* pref = SDL_GetPrefPath(config.publisher.c_str(), config.product.c_str())) {
        lang::String folder(pref);
        SDL_free(pref);
        if (folder.length() > 1 && folder.endsWith("/"))
            folder = folder.substring(0, folder.length() - 1);
        io::AppDataFolder::set(folder);
    }
}

void startPlatform(Run& run, const StartupConfig& config) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw lang::Exception(lang::Format("Failed to start the video system: {0}", SDL_GetError()));
    run.sdlStarted = true;
    run.os->initCursors(config.showCursor);
    chooseAppDataFolder(config);
    run.os->captureMouse(config.captureMouse);
    run.fullscreenChosen = config.fullscreen;
    run.os->setName(config.name);
}

// False (after telling the user) when the window cannot be made.
bool openWindow(Run& run, const StartupConfig& config, const lang::String& program) {
    if (!run.os->createWindow(program, config.iconResource, config.width, config.height, config.fullscreen)) {
        lang::debugPrint("framework: %s\n", SDL_GetError());
        showErrorBox("Failed to create main window", "Error", nullptr);
        return false;
    }
    return true;
}

void createRenderer(Run& run, const StartupConfig& config) {
    OSSdl& os = *run.os;
    run.context = gr::createContext(config.renderers, os.window(), config.orientation, config.vsync);
    hgr::ResourceManager::install(new hgr::DefaultResourceManager(run.context.get()));
    os.setContext(run.context.get());
    os.updateTitle();
    int mw = 0, mh = 0;
    os.monitorSize(&mw, &mh);
    run.context->setDisplaySize(mw, mh);
}

void createApplication(Run& run, const AppFactory& createApp, const StartupConfig& config) {
    OSSdl& os = *run.os;
    gr::Context& context = *run.context;
    run.app = createApp ? createApp(&os, &context, config) : std::make_unique<LogApp>(&os);
    os.setApp(run.app.get());
    // The application hears where the pointer starts.
    if (!os.isMouseCaptured()) {
        float x, y;
        os.pointerPosition(&x, &y);
        if (rendererUsesOrientation(context.rendererType()))
            mapPointerToOrientation(x, y, context.orientation(), context.width(), context.height());
        run.app->pointerMoved(x, y);
    }
    os.syncActivation();
}

// Runs frames until the application quits or the frame limit is reached;
// returns the quit code. With a screenshot path the last frame is kept.
int runFrames(Run& run, const CommandLine& cl, const StartupConfig& config, bool keepLastFrame) {
    OSSdl& os = *run.os;
    App& app = *run.app;
    gr::Context& context = *run.context;
    LoopOptions options;
    options.frameRate = config.frameRate;
    options.maxFrames = cl.frames;
    options.fixedDt = cl.fixedDt;
    options.runWhileInactive = cl.frames >= 0;
    SystemClock clock;
    MainLoop loop(os, clock, options);
    os.setLoop(&loop);
    FrameTick tick(app, context, loop, &os);
    // Test runs may script their input (TARVENHOLT_EVENTS, see EventReplay.h).
    EventReplay replay = EventReplay::fromEnvironment();
    int frame = 0;
    loop.setTick([&](float dt) {
        replay.deliver(frame++, app);
        tick(dt);
    });
    if (keepLastFrame)
        loop.setBeforeLastFrame([&context] { context.setFrameCapture(true); });
    int code = loop.run();
    os.setLoop(nullptr);
    app.shutdown();
    return code;
}

void writeScreenshot(const gr::Context& context, const lang::String& path) {
    int w = 0, h = 0;
    const std::vector<uint8_t>& frame = context.capturedFrame(&w, &h);
    img::writePng(path, frame, w, h);
}

// The start-up in its order, then the main loop. Timer resolution needs no
// raising here: nanosleep is precise to well under 1 ms.
int start(Run& run, const CommandLine& cl, const AppFactory& createApp) {
    const lang::Array<lang::String>& args = cl.arguments;
    run.os = std::make_unique<OSSdl>(args);
    lang::String screenshot = fromStartDirectory(cl.screenshot);
    StartupConfig config = readConfiguration(*run.os, args);
    if (config.singleton && !claimSingleInstance(run, args[0]))
        return 0;
    startPlatform(run, config);
    if (!openWindow(run, config, args[0]))
        return 1;
    createRenderer(run, config);
    createApplication(run, createApp, config);
    int code = runFrames(run, cl, config, !screenshot.empty());
    if (!screenshot.empty())
        writeScreenshot(*run.context, screenshot);
    return code;
}

void showError(Run& run, const char* text) {
    if (run.os) {
        run.os->setErrorState();
        if (run.fullscreenChosen)
            run.os->shrinkForErrorBox();
    }
    showErrorBox(text, "Error!", run.os ? run.os->window() : nullptr);
}

} // namespace

int runProgram(const CommandLine& cl, const AppFactory& createApp) {
    installMessageBoxHandler();
    Run run;
    int code = 0;
    // An error ends the run with code 1: the error box alone must not make
    // a failed run look successful to whoever started it.
    try {
        code = start(run, cl, createApp);
    } catch (const lang::Throwable& e) {
        showError(run, e.getMessage().c_str());
        code = 1;
    } catch (const std::exception& e) {
        showError(run, e.what());
        code = 1;
    } catch (...) {
        showError(run, "Unknown exception happened");
        code = 1;
    }
    run.shutdown();
    return code;
}

} // namespace framework
