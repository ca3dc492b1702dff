// The version check: the request address and the response's fields, the
// worker against a loopback HTTP server, the updater's check and interactive
// modes with small shell scripts standing in for it, and the results reaching
// the scripts through the game object. The worker runs for real in these
// tests, so they are the ones to run under ThreadSanitizer.
#include "support/gamelayer/FakeHost.h"

#include "gamelayer/app/GameLua.h"
#include "gamelayer/version/VersionCheck.h"
#include "io/InputStream.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using gamelayer_test::evaluate;
using gamelayer_test::execute;
using gamelayer_test::TempGame;

namespace {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

long long millisSince(Clock::time_point start) {
    return std::chrono::duration_cast<Millis>(Clock::now() - start).count();
}

// Polls until done() or the limit; returns done()'s last answer.
bool waitFor(const std::function<bool()>& done, int limitMillis = 5000) {
    Clock::time_point start = Clock::now();
    for (;;) {
        if (done())
            return true;
        if (millisSince(start) >= limitMillis)
            return false;
        std::this_thread::sleep_for(Millis(5));
    }
}

// Frames as the game object has them: results taken until the version
// arrives or the limit passes.
VersionCheck::Results pumpUntilVersion(VersionCheck& check, int limitMillis = 5000) {
    VersionCheck::Results results;
    waitFor(
        [&] {
            results = check.takeResults();
            return results.versionReady;
        },
        limitMillis);
    return results;
}

// Debug output collected from any thread.
class ThreadSafeCapture {
public:
    ThreadSafeCapture() { m_previous = lang::setDebugSink(&ThreadSafeCapture::sink, this); }
    ~ThreadSafeCapture() { lang::setDebugSink(m_previous, nullptr); }
    std::string text() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_text;
    }

private:
    std::mutex m_lock;
    std::string m_text;
    lang::DebugSink m_previous;
    static void sink(const char* t, void* user) {
        auto* self = static_cast<ThreadSafeCapture*>(user);
        std::lock_guard<std::mutex> lock(self->m_lock);
        self->m_text += t;
    }
};

// Serves one connection on 127.0.0.1: reads the request header, then sends
// the reply and closes, or with no reply keeps the connection open and silent
// until the server is destroyed.
class LoopbackServer {
public:
    explicit LoopbackServer(std::string reply, bool answer = true) : m_reply(std::move(reply)), m_answer(answer) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 1) != 0)
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }

    std::string address() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::string request() {
        waitFor([this] { return m_requestDone.load(); });
        std::lock_guard<std::mutex> lock(m_lock);
        return m_request;
    }

private:
    std::string m_reply;
    bool m_answer;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::string m_request;
    std::atomic<bool> m_requestDone{false};
    std::atomic<bool> m_stop{false};

    bool readable(int fd, int millis) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, millis) > 0;
    }

    void serve() {
        int fd = -1;
        while (!m_stop && fd < 0)
            if (readable(m_listen, 20))
                fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            return;
        std::string request;
        char c;
        while (request.size() < 8192 && request.find("\r\n\r\n") == std::string::npos && readable(fd, 5000) &&
               ::recv(fd, &c, 1, 0) == 1)
            request.push_back(c);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_request = request;
        }
        m_requestDone = true;
        if (m_answer)
            ::send(fd, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
        else
            while (!m_stop)
                std::this_thread::sleep_for(Millis(10));
        ::close(fd);
    }
};

std::string httpReply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A folder of updater stand-ins: shell scripts that note their arguments
// and process id, then do what the case asks.
class UpdaterFolder {
public:
    UpdaterFolder() {
        char pattern[] = "/tmp/tvh_updater_XXXXXX";
        folder = mkdtemp(pattern);
    }
    ~UpdaterFolder() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // body runs after the notes are written.
    std::string write(const std::string& body) {
        std::string path = folder + "/updater";
        std::ofstream out(path);
        out << "#!/bin/sh\necho $$ > " << folder << "/pid\n"
            << "echo \"$@\" > " << folder << "/args.tmp\n"
            << "mv " << folder << "/args.tmp " << folder << "/args\n"
            << body << "\n";
        out.close();
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }
    std::string read(const char* name) const {
        std::ifstream in(folder + "/" + name);
        std::string text;
        std::getline(in, text);
        return text;
    }
    bool exists(const char* name) const { return std::filesystem::exists(folder + "/" + name); }

    std::string folder;
};

// Gone from the process table: reaped, not a zombie.
bool processGone(const std::string& pid) { return !pid.empty() && !std::filesystem::exists("/proc/" + pid); }

VersionCheck::Settings fastSettings(const std::string& updater = "/nonexistent/updater") {
    VersionCheck::Settings s;
    s.updaterPath = updater.c_str();
    s.httpTimeoutMillis = 300;
    s.updaterWaitMillis = 300;
    return s;
}

VersionCheck makeCheck(const VersionCheck::Settings& settings, const char* version = "1.0.0") {
    return VersionCheck([version] { return lang::String(version); }, settings);
}

// Response texts.

TEST(VersionCheckTest, ResponseFields) {
    struct Case {
        const char* text;
        bool malformed;
        const char* latest;
        const char* address;
    } cases[] = {
        {"status=1&latest=1.2.0&url=http://x/dl&extra=y", false, "1.2.0", "http://x/dl"},
        {"url=U&status=0&other=z&latest=2.0", false, "2.0", "U"},
        {"status=1&latest=1.2.0&url=X", true, "", ""},
        {"", true, "", ""},
        {"a=1&b=2&c=3&d=4&e=5", true, "", ""},
        // Eight fields; fields without "=" are skipped; a value keeps later "=".
        {"status&latest=3=1&url=V&x&a=1&b=2&c=3&d=4", false, "3=1", "V"},
        // Four fields without the keys: delivered, empty.
        {"a=1&b=2&c=3&d=4", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        lang::String latest = "old", address = "old";
        try {
            VersionCheck::parseResponse(c.text, latest, address);
            EXPECT_FALSE(c.malformed);
            EXPECT_EQ(latest, c.latest);
            EXPECT_EQ(address, c.address);
        } catch (const lang::Exception& e) {
            EXPECT_TRUE(c.malformed);
            EXPECT_EQ(e.getMessage(), "Malformed response");
        }
    }
}

TEST(VersionCheckTest, RequestAddress) {
    const char* path = "/drm/checklatest.php?version=";
    struct Case {
        const char* server;
        const char* version;
        std::string url;
        int port;
    } cases[] = {
        {"http://127.0.0.1:8123", "1.0.0", std::string("http://127.0.0.1:8123") + path + "1.0.0&debugVersion=1.1.0",
         8123},
        {"http://versions.example/", "2.5", std::string("http://versions.example") + path + "2.5&debugVersion=1.1.0",
         80},
        // A script's text cannot add query keys or header lines.
        {"http://h:1", "1 & x\r\nHost: evil",
         std::string("http://h:1") + path + "1%20%26%20x%0D%0AHost%3A%20evil&debugVersion=1.1.0", 1},
        {"http://h:0", "1", "", -1},
        {"http://h:65536", "1", "", -1},
        {"http://h:80a", "1", "", -1},
        {"http://h:", "1", "", -1},
        {"http://", "1", "", 80},
        {"http://:8080", "1", "", 8080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        EXPECT_EQ(std::string(VersionCheck::requestUrl(c.server, c.version).c_str()), c.url);
        EXPECT_EQ(VersionCheck::portOf(c.server), c.port);
    }
}

// Hands out its bytes in small reads and announces what it is told to.
class CannedStream : public io::InputStream {
public:
    CannedStream(std::string bytes, int announced) : m_bytes(std::move(bytes)), m_announced(announced) {}
    int read(void* buffer, int n) override {
        int count = std::min({n, 100, static_cast<int>(m_bytes.size() - m_pos)});
        std::memcpy(buffer, m_bytes.data() + m_pos, static_cast<size_t>(count));
        m_pos += static_cast<size_t>(count);
        return count;
    }
    bool seek(int, int) override { return false; }
    int available() override { return m_announced; }
    lang::String toString() override { return lang::String(); }

private:
    std::string m_bytes;
    size_t m_pos = 0;
    int m_announced;
};

TEST(VersionCheckTest, BodyIsBounded) {
    const int max = VersionCheck::MAX_RESPONSE_BYTES;
    std::string big(static_cast<size_t>(max) + 1, 'x');
    struct Case {
        std::string bytes;
        int announced;
        const char* expected; // null: too large
    } cases[] = {
        {"latest=1", 8, "latest=1"},
        // Read to the end without a length.
        {"latest=1", -1, "latest=1"},
        // No more than announced.
        {"latest=1&junk", 8, "latest=1"},
        // Ends at a zero byte.
        {std::string("ab\0cd", 5), 5, "ab"},
        {big, max + 1, nullptr},
        {big, -1, nullptr},
        // A length the server claims but never sends.
        {"", 2000000000, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.announced);
        CannedStream in(c.bytes, c.announced);
        try {
            lang::String body = VersionCheck::readBody(in);
            ASSERT_NE(c.expected, nullptr);
            EXPECT_EQ(body, c.expected);
        } catch (const lang::Exception& e) {
            EXPECT_EQ(c.expected, nullptr) << e.getMessage().c_str();
            EXPECT_TRUE(e.getMessage().startsWith("Response too large"));
        }
    }
    CannedStream exact(std::string(static_cast<size_t>(max), 'y'), -1);
    EXPECT_EQ(VersionCheck::readBody(exact).length(), max);
}

// The HTTP query on its worker.

TEST(VersionCheckTest, FourFieldAnswerArrivesOnceWithTheRequestAsSent) {
    LoopbackServer server(httpReply("status=1&latest=1.2.0&url=http://dl.example/new&more=1"));
    VersionCheck check = makeCheck(fastSettings(), "2.5");
    check.setServer(server.address().c_str());
    check.requestLatestVersionNumber();
    VersionCheck::Results r = pumpUntilVersion(check);
    ASSERT_TRUE(r.versionReady);
    EXPECT_EQ(r.latestVersion, "1.2.0");
    EXPECT_EQ(r.address, "http://dl.example/new");
    EXPECT_FALSE(r.updateFlagReady);
    EXPECT_FALSE(check.takeResults().versionReady);
    EXPECT_EQ(server.request(), "GET /drm/checklatest.php?version=2.5&debugVersion=1.1.0 HTTP/1.1\r\n"
                                "Host: 127.0.0.1\r\nAccept: */*\r\nConnection: close\r\n\r\n");
}

TEST(VersionCheckTest, FailedQueriesDeliverNothing) {
    const std::string tooLong = "status=1&latest=9.9.9&url=U&x=" + std::string(VersionCheck::MAX_RESPONSE_BYTES, 'z');
    struct Case {
        const char* what;
        std::string reply;
    } cases[] = {
        {"three fields", httpReply("status=1&latest=1.2.0&url=X")},
        {"too long", httpReply(tooLong)},
        {"too long without a length", "HTTP/1.1 200 OK\r\n\r\n" + tooLong},
        {"header only", "HTTP/1.1 200 OK\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackServer server(c.reply);
        VersionCheck check = makeCheck(fastSettings());
        check.setServer(server.address().c_str());
        check.requestLatestVersionNumber();
        EXPECT_FALSE(pumpUntilVersion(check, 800).versionReady);
    }
}

TEST(VersionCheckTest, SilentServerNeitherBlocksTheCallerNorDelivers) {
    LoopbackServer server("", false);
    Clock::time_point start = Clock::now();
    {
        VersionCheck check = makeCheck(fastSettings());
        check.setServer(server.address().c_str());
        check.requestLatestVersionNumber();
        EXPECT_LT(millisSince(start), 200) << "the request waited for the answer";
        EXPECT_FALSE(pumpUntilVersion(check, 600).versionReady);
    }
    // The worker gave up at its time-out, and the destructor waited for it.
    EXPECT_LT(millisSince(start), 3000);
}

TEST(VersionCheckTest, WithoutServerOneDebugLineAndNoQuery) {
    ThreadSafeCapture debug;
    VersionCheck check = makeCheck(fastSettings());
    check.requestLatestVersionNumber();
    EXPECT_EQ(debug.text(), "No versionServer in config.lua: the latest version is not asked for\n");
    EXPECT_FALSE(pumpUntilVersion(check, 200).versionReady);

    check.setServer("http://127.0.0.1:99999");
    check.requestLatestVersionNumber();
    EXPECT_NE(debug.text().find("Bad versionServer address in config.lua: http://127.0.0.1:99999"), std::string::npos);
}

TEST(VersionCheckTest, ANewRequestWaitsForThePreviousOne) {
    LoopbackServer silent("", false);
    LoopbackServer answering(httpReply("status=1&latest=4.0&url=W&z=0"));
    VersionCheck check = makeCheck(fastSettings());
    check.setServer(silent.address().c_str());
    check.requestLatestVersionNumber();
    check.setServer(answering.address().c_str());
    Clock::time_point start = Clock::now();
    check.requestLatestVersionNumber();
    // The silent query's time-out (300 ms) had to pass first.
    EXPECT_GE(millisSince(start), 150);
    EXPECT_EQ(pumpUntilVersion(check).latestVersion, "4.0");
}

// The updater.

TEST(VersionCheckTest, UpdaterCheckResults) {
    struct Case {
        const char* what;
        const char* body; // null: no updater at all
        bool ready;
        bool flag;
    } cases[] = {
        {"exit 0", "exit 0", true, true},
        {"exit 1", "exit 1", true, false},
        {"missing", nullptr, false, false},
        {"killed by a signal", "kill -9 $$", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpdaterFolder folder;
        std::string path = c.body ? folder.write(c.body) : folder.folder + "/updater";
        VersionCheck::Settings settings = fastSettings(path);
        // Long enough for a shell to start and end on a busy machine; the
        // answer comes as soon as it exits.
        settings.updaterWaitMillis = 5000;
        VersionCheck check = makeCheck(settings);
        // An earlier flag that this check must change.
        check.postUpdateFlag(true, c.ready ? !c.flag : true);
        check.checkForUpdates();
        VersionCheck::Results r;
        EXPECT_TRUE(waitFor([&] {
            r = check.takeResults();
            return r.updateFlagReady == c.ready && r.updateFlag == c.flag;
        })) << "ready "
            << r.updateFlagReady << " flag " << r.updateFlag;
        // Every later frame sees the same.
        for (int frame = 0; frame < 3; ++frame) {
            r = check.takeResults();
            EXPECT_EQ(r.updateFlagReady, c.ready) << "frame " << frame;
            EXPECT_EQ(r.updateFlag, c.flag) << "frame " << frame;
        }
        if (c.body) {
            EXPECT_EQ(folder.read("args"), "/justcheck");
        }
    }
}

TEST(VersionCheckTest, UpdaterPastTheWaitGivesNoAnswerAndIsReapedNotKilled) {
    UpdaterFolder folder;
    std::string path = folder.write("sleep 1\ntouch " + folder.folder + "/finished\nexit 0");
    ThreadSafeCapture debug;
    VersionCheck check = makeCheck(fastSettings(path));
    check.checkForUpdates();
    ASSERT_TRUE(waitFor([&] { return debug.text().find("no answer within 300 ms") != std::string::npos; }));
    EXPECT_FALSE(check.takeResults().updateFlagReady);
    std::string pid = folder.read("pid");
    ASSERT_TRUE(waitFor([&] { return folder.exists("finished"); }, 5000)) << "the updater was stopped";
    EXPECT_TRUE(waitFor([&] { return processGone(pid); }, 2000)) << "process " << pid << " left as a zombie";
    // Its late exit code 0 does not turn into an answer.
    EXPECT_FALSE(check.takeResults().updateFlagReady);
}

TEST(VersionCheckTest, InteractiveUpdaterReturnsAtOnceAndIsReaped) {
    UpdaterFolder folder;
    std::string path = folder.write("sleep 0.5\nexit 3");
    VersionCheck check = makeCheck(fastSettings(path));
    check.postUpdateFlag(true, false);
    Clock::time_point start = Clock::now();
    check.callVersionUpdater();
    EXPECT_LT(millisSince(start), 300);
    ASSERT_TRUE(waitFor([&] { return folder.exists("args"); }));
    EXPECT_EQ(folder.read("args"), "/checknow");
    // Starting it leaves the flag as it was.
    EXPECT_TRUE(check.takeResults().updateFlagReady);
    std::string pid = folder.read("pid");
    EXPECT_TRUE(waitFor([&] { return processGone(pid); }, 3000)) << "process " << pid << " left as a zombie";
}

TEST(VersionCheckTest, UpdaterInheritsOnlyTheStandardStreams) {
    UpdaterFolder folder;
    // Opened the way a library might, without close-on-exec; a number the
    // shell does not pick for itself.
    int opened = ::open("/dev/null", O_RDONLY);
    int leaky = ::dup2(opened, 57);
    ::close(opened);
    ASSERT_EQ(leaky, 57);
    std::string path = folder.write("ls /proc/$$/fd | tr '\\n' ' ' > " + folder.folder + "/fds\nexit 1");
    VersionCheck check = makeCheck(fastSettings(path));
    check.checkForUpdates();
    ASSERT_TRUE(waitFor([&] { return check.takeResults().updateFlagReady; }));
    ::close(leaky);
    // The shell's own descriptors may show up as well.
    std::string fds = " " + folder.read("fds");
    for (const char* fd : {" 0 ", " 1 ", " 2 "})
        EXPECT_NE(fds.find(fd), std::string::npos) << fds;
    EXPECT_EQ(fds.find(" 57 "), std::string::npos) << fds;
}

TEST(VersionCheckTest, MissingInteractiveUpdaterClearsTheFlag) {
    VersionCheck check = makeCheck(fastSettings("/nonexistent/updater"));
    check.postUpdateFlag(true, true);
    check.callVersionUpdater();
    VersionCheck::Results r = check.takeResults();
    EXPECT_FALSE(r.updateFlagReady);
    EXPECT_FALSE(r.updateFlag);
}

TEST(VersionCheckTest, DestroyingEndsAWaitingCheckAtOnce) {
    UpdaterFolder folder;
    std::string path = folder.write("sleep 2");
    Clock::time_point start;
    {
        VersionCheck::Settings settings = fastSettings(path);
        settings.updaterWaitMillis = VersionCheck::UPDATER_WAIT_MILLIS;
        VersionCheck check = makeCheck(settings);
        check.checkForUpdates();
        // The stand-in's notes are complete once "args" exists; waiting for
        // them keeps it from writing into a folder already removed.
        ASSERT_TRUE(waitFor([&] { return folder.exists("args"); }));
        start = Clock::now();
    }
    EXPECT_LT(millisSince(start), 500);
}

TEST(VersionCheckTest, DateInSecondsCountsTheSecondsThatPass) {
    VersionCheck check = makeCheck(fastSettings());
    // Two readings a second apart differ by the time that passed between
    // them, as the steady clock saw it around each reading (to within two
    // steps of the float), however long the thread was kept waiting.
    Clock::time_point before[2], after[2];
    float date[2];
    for (int i = 0; i < 2; ++i) {
        if (i == 1)
            std::this_thread::sleep_for(Millis(1000));
        before[i] = Clock::now();
        date[i] = check.getCurrentDateInSeconds();
        after[i] = Clock::now();
    }
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    const double step = std::nextafter(date[1], INFINITY) - date[1];
    const double passed = double(date[1]) - double(date[0]);
    EXPECT_GE(passed, seconds(before[1] - after[0]) - 2 * step);
    EXPECT_LE(passed, seconds(after[1] - before[0]) + 2 * step);
    EXPECT_GE(passed, 0.99);
}

// Through the game object.

TEST(VersionCheckTest, GameVersionNumberIsSentAndTheAnswerReachesTheScripts) {
    struct Case {
        const char* setup;
        const char* sent;
    } cases[] = {
        {"gameVersionNumber = nil", "1.0.0"},
        {"gameVersionNumber = '3.1.4'", "3.1.4"},
        {"gameVersionNumber = 2.5", "2.5"},
        {"gameVersionNumber = {}", "1.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        LoopbackServer server(httpReply("status=1&latest=1.2.0&url=X&k=v"));
        TempGame game("got = ''\n"
                      "function latestVersionNumberReceived(v, a) got = got .. v .. ' ' .. a .. ';' end");
        auto app = game.start();
        app->gameLua()->versionCheck().setServer(server.address().c_str());
        execute(*app, std::string(c.setup) + " requestLatestVersionNumber()");
        EXPECT_NE(server.request().find(std::string("?version=") + c.sent + "&"), std::string::npos)
            << server.request();
        waitFor([&] {
            app->update(0.025f, &game.context, framework::UPDATE_FRAME);
            return evaluate(*app, "got") != "";
        });
        for (int i = 0; i < 3; ++i)
            app->update(0.025f, &game.context, framework::UPDATE_FRAME);
        EXPECT_EQ(evaluate(*app, "got"), "1.2.0 X;");
    }
}

} // namespace
