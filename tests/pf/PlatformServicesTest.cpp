/*
 * Checks the desktop behaviour of the platform services. It covers the locale's language list, web
 * view load reports through an observer, the reference count of a new video player, and the
 * launcher opening an address through the xdg-open found first on PATH.
 */
#include "pf/Launcher.h"
#include "pf/Locale.h"
#include "pf/VideoPlayer.h"
#include "pf/WebView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// Keeps every page-load report in order, so the test can count them and check their arguments.
struct RecordingObserver : pf::WebViewObserver {
    struct Load {
        bool loaded;
        std::string title;
        void* data;
    };
    std::vector<Load> loads;
    void webViewPageLoaded(bool loaded, const lang::String& title, void* data) override {
        loads.push_back({loaded, title.c_str(), data});
    }
    int webViewQuery() override { return 2; }
    void webViewNotification() override {}
};

} // namespace

TEST(Locale, DesktopPrefersOnlyEnglish) {
    lang::Ptr<pf::Locale> locale = new pf::Locale();
    lang::Array<lang::String> languages = locale->preferredLanguages();
    // Exactly one language, en_EN.
    ASSERT_EQ(languages.size(), 1);
    EXPECT_EQ(languages[0], "en_EN");
}

TEST(WebView, EveryLoadReportsNotLoadedAtOnce) {
    RecordingObserver observer;
    int tag = 0;
    lang::Ptr<pf::WebView> view = new pf::WebView();
    view->load(); // no observer yet: nobody to tell
    view->setObserver(&observer, &tag);
    view->load();
    view->load();
    // Each load made with an observer reports at once. The report says not loaded, carries an
    // empty title and passes the data pointer given to setObserver.
    ASSERT_EQ(observer.loads.size(), 2u);
    for (const auto& l : observer.loads) {
        EXPECT_FALSE(l.loaded);
        EXPECT_EQ(l.title, "");
        EXPECT_EQ(l.data, &tag);
    }
    // Once the observer is cleared, loads report nothing.
    view->setObserver(nullptr);
    view->load();
    EXPECT_EQ(observer.loads.size(), 2u);
}

TEST(VideoPlayer, ConstructsAndReleases) {
    lang::Ptr<pf::VideoPlayer> player = new pf::VideoPlayer();
    // The Ptr is the only holder of the new player.
    EXPECT_EQ(player->references(), 1);
}

// The desktop launcher hands the address to xdg-open; a stand-in on PATH
// records what it was given.
TEST(Launcher, OpensAddressWithDesktopHandler) {
    std::string dir = testing::TempDir() + "launcher_bin";
    mkdir(dir.c_str(), 0700);
    std::string record = dir + "/opened.txt";
    std::remove(record.c_str());
    std::string script = dir + "/xdg-open";
    {
        std::ofstream s(script);
        // The script writes to a .tmp file and then renames it, so the polling below never reads a
        // half-written record.
        s << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record << ".tmp' && mv '" << record << ".tmp' '" << record << "'\n";
    }
    chmod(script.c_str(), 0700);
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The script's folder goes first on PATH so that it is found before any installed xdg-open.
    // PATH is restored right after open.
    setenv("PATH", (dir + ":" + oldPath).c_str(), 1);

    lang::Ptr<pf::Launcher> launcher = new pf::Launcher();
    EXPECT_TRUE(launcher->open("https://example.org/news?a=1&b=2"));
    setenv("PATH", oldPath.c_str(), 1);

    std::string opened;
    // open may return before the handler has run, so the record is polled for up to 2 s (200 × 10
    // ms).
    for (int i = 0; i < 200 && opened.empty(); ++i) {
        std::ifstream in(record);
        std::stringstream ss;
        ss << in.rdbuf();
        opened = ss.str();
        if (opened.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(opened, "https://example.org/news?a=1&b=2");
}
