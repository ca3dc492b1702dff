// Whether a newer version of the game exists: asked of the version service
// over HTTP, or of the updater program in its check mode. Each query runs on
// a worker thread (one at a time) and leaves its result in a mailbox that the
// frame empties on the main thread (takeResults); the game object turns the
// results into the scripts' callbacks latestVersionNumberReceived and
// updateAvailable. The script functions that reach this are listed in
// VersionCheckBinding.
//
// Thread-safety: every public method belongs to the main thread. The worker
// touches only the mailbox, under m_mailboxLock, and the settings, which do
// not change after construction.
#pragma once

#include "gamelayer/version/UpdaterLauncher.h"
#include "lang/Object.h"
#include "lang/String.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace io {
class InputStream;
}
namespace lang {
class FuncBase;
class Thread;
}

class VersionCheck {
public:
    static constexpr const char* REQUEST_PATH = "/drm/checklatest.php";
    // Sent when the scripts set no gameVersionNumber.
    static constexpr const char* DEFAULT_VERSION = "1.0.0";
    static constexpr const char* DEBUG_VERSION = "1.1.0";
    // Four short fields; a longer answer is not a version text.
    static constexpr int MAX_RESPONSE_BYTES = 4096;
    static constexpr int UPDATER_WAIT_MILLIS = 10000;

    struct Settings {
        // Empty: the updater beside the executable.
        lang::String updaterPath;
        // Bounds the connect, the send, the header and the body, each.
        int httpTimeoutMillis = 10000;
        int updaterWaitMillis = UPDATER_WAIT_MILLIS;
    };

    // What arrived since the last takeResults.
    struct Results {
        bool versionReady = false;
        lang::String latestVersion;
        lang::String address;
        // Stays set from one call to the next until a check fails.
        bool updateFlagReady = false;
        bool updateFlag = false;
    };

    // The version text the service is told, read on the main thread at each
    // request (the game's gameVersionNumber).
    using VersionText = std::function<lang::String()>;

    explicit VersionCheck(VersionText versionText);
    VersionCheck(VersionText versionText, const Settings& settings);
    // Waits for a running query (a waiting updater check ends at once).
    ~VersionCheck();

    VersionCheck(const VersionCheck&) = delete;
    VersionCheck& operator=(const VersionCheck&) = delete;

    // "http://host[:port]" of the version service; empty: no HTTP queries.
    void setServer(const lang::String& address) { m_server = address; }
    const lang::String& server() const { return m_server; }

    // Script functions. Starting a query waits for the previous one to end.
    void requestLatestVersionNumber();
    void checkForUpdates();
    void callVersionUpdater();
    // The monotonic clock in seconds, from the clock's own origin.
    float getCurrentDateInSeconds() const;

    // Main thread, once per frame.
    Results takeResults();

    // Mailbox writers; the worker uses them, tests may too.
    void postLatestVersion(const lang::String& latestVersion, const lang::String& address);
    void postUpdateFlag(bool ready, bool flag);

    // The request address for the server and version text (percent-encoded);
    // empty when the server address has no host or a bad port.
    static lang::String requestUrl(const lang::String& server, const lang::String& version);
    // The port written after the host: 80 when none, -1 when it is not a
    // number in 1..65535.
    static int portOf(const lang::String& url);
    // Reads the body: the announced length, or up to the end when the header
    // has none. Throws Exception "Response too large" past MAX_RESPONSE_BYTES.
    static lang::String readBody(io::InputStream& in);
    // Fields "key=value" separated by "&", a multiple of four of them; the
    // values of "latest" and "url" (empty when absent). A field without "="
    // is ignored. Throws Exception "Malformed response".
    static void parseResponse(const lang::String& text, lang::String& latestVersion, lang::String& address);

private:
    VersionText m_versionText;
    const Settings m_settings;
    const UpdaterLauncher m_updater;
    lang::String m_server;

    std::mutex m_mailboxLock;
    Results m_mailbox;

    // Tells a waiting updater check that nobody wants its answer any more.
    std::atomic<bool> m_stopping{false};
    // Last: destroyed first, so the worker ends before anything it uses.
    lang::Ptr<lang::Thread> m_worker;

    void startWorker(const lang::FuncBase& body);
    // Worker bodies.
    void query(lang::String url);
    void check();
};
