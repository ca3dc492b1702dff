#include "framework/sdl/Program.h"

#include "framework/ConfigReader.h"
#include "framework/EventReplay.h"
#include "framework/FrameTick.h"
#include "framework/LogApp.h"
#include "framework/MainLoop.h"
#include "framework/PngWriter.h"
#include "framework/PointerMapping.h"
#include "framework/StartupConfig.h"
#include "framework/SystemClock.h"
#include "framework/posix/SingleInstance.h"
#include "framework/sdl/MessageBoxes.h"
#include "framework/sdl/OSSdl.h"
#include "gr/CreateContext.h"
#include "hgr/DefaultResourceManager.h"
#include "io/AppDataFolder.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"

#include <SDL.h>

#include <exception>
#include <memory>
#include <unistd.h>

namespace framework {

namespace {

lang::String currentDirectory()
{
    char buf[4096];
    return getcwd(buf, sizeof buf) ? lang::String(buf) : lang::String(".");
}

// The folder part of a path: the text before its last '/', or "" when it has none.
lang::String folderOf(const lang::String& path)
{
    int slash = path.lastIndexOf('/');
    if (slash == 0)
        return "/";
    return slash > 0 ? path.substring(0, slash) : lang::String();
}

lang::String programPath()
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? lang::String(buf, static_cast<int>(n)) : lang::String();
}

void changeDirectory(const lang::String& folder)
{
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

    void shutdown()
    {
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

int start(Run& run, const CommandLine& cl, const AppFactory& createApp)
{
    // Timer resolution needs no raising here: nanosleep is precise to well under 1 ms.
    run.os = std::make_unique<OSSdl>(cl.arguments);
    OSSdl& os = *run.os;
    const lang::Array<lang::String>& args = cl.arguments;

    // A configuration file named on the command line is taken from the
    // working directory the program was started in; its folder then becomes
    // the working directory, so the data paths inside it are relative to it.
    lang::String screenshot = cl.screenshot;
    if (!screenshot.empty() && !screenshot.startsWith("/"))
        screenshot = currentDirectory() + "/" + screenshot;

    lang::String configPath;
    if (args.size() > 1) {
        configPath = args[1];
        if (!configPath.startsWith("/"))
            configPath = currentDirectory() + "/" + configPath;
        changeDirectory(folderOf(configPath));
    } else {
        changeDirectory(folderOf(programPath()));
        configPath = "config.lua";
    }
    lang::debugPrint("Current working directory is %s\n", currentDirectory().c_str());
    for (int i = 0; i < args.size(); ++i)
        lang::debugPrint("Argv[%d]: %s\n", i, args[i].c_str());

    StartupConfig& config = startupConfig();
    config = StartupConfig();
    ConfigReader::readFile(os.basePath() + configPath, config);

    if (config.singleton) {
        run.instance = std::make_unique<SingleInstance>(args[0]);
        if (!run.instance->acquire()) {
            lang::debugPrint("framework: another instance runs; asked it to come to the front\n");
            return 0;
        }
        run.instance->setRaiseHandler([&os] { os.requestRaise(); });
    }

    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw lang::Exception(lang::Format("Failed to start the video system: {0}", SDL_GetError()));
    run.sdlStarted = true;
    os.initCursors(config.showCursor);

    if (!config.publisher.empty() && !config.product.empty()) {
        if (char* pref = SDL_GetPrefPath(config.publisher.c_str(), config.product.c_str())) {
            lang::String folder(pref);
            SDL_free(pref);
            if (folder.length() > 1 && folder.endsWith("/"))
                folder = folder.substring(0, folder.length() - 1);
            io::AppDataFolder::set(folder);
        }
    }

    os.captureMouse(config.captureMouse);
    run.fullscreenChosen = config.fullscreen;
    os.setName(config.name);

    if (!os.createWindow(args[0], config.iconResource, config.width, config.height, config.fullscreen)) {
        lang::debugPrint("framework: %s\n", SDL_GetError());
        showErrorBox("Failed to create main window", "Error", nullptr);
        return 1;
    }

    run.context = gr::createContext(config.renderers, os.window(), config.orientation);
    hgr::ResourceManager::install(new hgr::DefaultResourceManager(run.context.get()));
    gr::Context& context = *run.context;
    os.setContext(run.context.get());
    os.updateTitle();
    int mw = 0, mh = 0;
    os.monitorSize(&mw, &mh);
    context.setDisplaySize(mw, mh);

    if (createApp)
        run.app = createApp(&os, run.context.get());
    else
        run.app = std::make_unique<LogApp>(&os);
    App& app = *run.app;
    os.setApp(&app);

    if (!os.isMouseCaptured()) {
        float x, y;
        os.pointerPosition(&x, &y);
        if (rendererUsesOrientation(context.rendererType()))
            mapPointerToOrientation(x, y, context.orientation(), context.width(), context.height());
        app.pointerMoved(x, y);
    }
    os.syncActivation();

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
    if (!screenshot.empty())
        loop.setBeforeLastFrame([&context] { context.setFrameCapture(true); });

    int code = loop.run();
    os.setLoop(nullptr);
    app.shutdown();

    if (!screenshot.empty()) {
        int w = 0, h = 0;
        const std::vector<uint8_t>& frame = context.capturedFrame(&w, &h);
        writePng(screenshot, frame, w, h);
    }
    return code;
}

void showError(Run& run, const char* text)
{
    if (run.os) {
        run.os->setErrorState();
        if (run.fullscreenChosen)
            run.os->shrinkForErrorBox();
    }
    showErrorBox(text, "Error!", run.os ? run.os->window() : nullptr);
}

} // namespace

int runProgram(const CommandLine& cl, const AppFactory& createApp)
{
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
