/*
 * Runs the version queries on worker threads, one at a time, each started by startWorker after the
 * previous worker has been released. A worker writes only through postLatestVersion and
 * postUpdateFlag, which fill m_mailbox under m_mailboxLock; takeResults copies the mailbox out on
 * the main thread. The static helpers build the request address, find its port, read a bounded
 * body and split it into version and address, throwing on bad input so that a failed query posts
 * nothing.
 */
#include "gamelayer/version/VersionCheck.h"

#include "io/InputStream.h"
#include "lang/Array.h"
#include "lang/Debug.h"
#include "lang/Func.h"
#include "lang/Thread.h"
#include "lang/Throwable.h"
#include "lang/Time.h"
#include "net/HttpFileInputStream.h"

#include <cstring>
#include <vector>

namespace {

// Start and end of the host in url: after "://" (or from the start) up to the
// first ':' or '/'.
void hostBounds(const lang::String& url, int& start, int& end) {
    start = url.indexOf("://");
    start = start < 0 ? 0 : start + 3;
    end = start;
    while (end < url.length() && url[end] != ':' && url[end] != '/')
        ++end;
}

// The version text goes into the query as it is only where that is safe: a
// script's "&", blank or line break must not change the request.
lang::String percentEncoded(const lang::String& text) {
    static const char HEX[] = "0123456789ABCDEF";
    lang::String out;
    for (int i = 0; i < text.length(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            // Every byte outside the unreserved set becomes '%' and two hex digits from its high
            // and low nibble, so "1.2 beta" becomes "1.2%20beta".
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

} // namespace

VersionCheck::VersionCheck(VersionText versionText) : VersionCheck(std::move(versionText), Settings()) {}

VersionCheck::VersionCheck(VersionText versionText, const Settings& settings)
    : m_versionText(std::move(versionText)), m_settings(settings),
      m_updater(settings.updaterPath.empty() ? UpdaterLauncher::besideExecutable() : settings.updaterPath) {}

VersionCheck::~VersionCheck() {
    // Set before the worker is released, so an updater check still polling sees it and returns
    // NoAnswer instead of holding the destructor for the rest of updaterWaitMillis.
    m_stopping = true;
    m_worker = nullptr;
}

void VersionCheck::startWorker(const lang::FuncBase& body) { m_worker = new lang::Thread(body, true); }

void VersionCheck::requestLatestVersionNumber() {
    if (m_server.empty()) {
        lang::debugPrint("No versionServer in config.lua: the latest version is not asked for\n");
        return;
    }
    // The text is read here on the main thread, so the worker never calls the scripts' function.
    lang::String version = m_versionText ? m_versionText() : lang::String(DEFAULT_VERSION);
    lang::String url = requestUrl(m_server, version);
    if (url.empty()) {
        lang::debugPrint("Bad versionServer address in config.lua: %s\n", m_server.c_str());
        return;
    }
    // One worker at a time: the previous query ends before this one starts,
    // and cannot deliver after the mailbox was cleared for it.
    m_worker = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mailboxLock);
        m_mailbox.versionReady = false;
    }
    startWorker(lang::Func2<VersionCheck>(this, &VersionCheck::query, url));
}

void VersionCheck::checkForUpdates() {
    // Releasing the previous worker waits for its end; the update flag in the mailbox keeps its
    // old value until this check posts.
    m_worker = nullptr;
    startWorker(lang::Func1<VersionCheck>(this, &VersionCheck::check));
}

void VersionCheck::callVersionUpdater() {
    // Only a failed start is reported, as an update flag that is not ready; a started updater
    // reports nothing here.
    if (!m_updater.startInteractive())
        postUpdateFlag(false, false);
}

float VersionCheck::getCurrentDateInSeconds() const {
    return static_cast<float>(static_cast<double>(lang::currentTimeMicros()) * 1e-6);
}

VersionCheck::Results VersionCheck::takeResults() {
    std::lock_guard<std::mutex> lock(m_mailboxLock);
    Results results = m_mailbox;
    // Only versionReady is reset, so a version is delivered once while the update flag stays
    // readable frame after frame.
    m_mailbox.versionReady = false;
    return results;
}

void VersionCheck::postLatestVersion(const lang::String& latestVersion, const lang::String& address) {
    std::lock_guard<std::mutex> lock(m_mailboxLock);
    m_mailbox.latestVersion = latestVersion;
    m_mailbox.address = address;
    m_mailbox.versionReady = true;
}

void VersionCheck::postUpdateFlag(bool ready, bool flag) {
    std::lock_guard<std::mutex> lock(m_mailboxLock);
    m_mailbox.updateFlagReady = ready;
    m_mailbox.updateFlag = flag;
}

// Worker bodies. What they throw ends the thread quietly: a failed query
// delivers nothing.

void VersionCheck::query(lang::String url) {
    net::HttpFileInputStream::Options options;
    // Never -1 here: requestUrl has already refused an address whose port portOf rejects.
    options.port = portOf(url);
    options.timeoutMillis = m_settings.httpTimeoutMillis;
    net::HttpFileInputStream in(url, lang::String(), options);
    lang::String latest, address;
    parseResponse(readBody(in), latest, address);
    postLatestVersion(latest, address);
}

void VersionCheck::check() {
    UpdaterLauncher::CheckResult result = m_updater.check(m_settings.updaterWaitMillis, &m_stopping);
    // NoAnswer covers a failed start, a time-out, a signal and cancellation through m_stopping;
    // each clears updateFlagReady.
    if (result == UpdaterLauncher::CheckResult::NoAnswer)
        postUpdateFlag(false, false);
    else
        postUpdateFlag(true, result == UpdaterLauncher::CheckResult::UpdateAvailable);
}

// Pure helpers.

lang::String VersionCheck::requestUrl(const lang::String& server, const lang::String& version) {
    lang::String base = server;
    while (base.endsWith("/"))
        base = base.substring(0, base.length() - 1);
    int start, end;
    hostBounds(base, start, end);
    if (end == start || portOf(base) < 0)
        return lang::String();
    return base + REQUEST_PATH + "?version=" + percentEncoded(version) + "&debugVersion=" + DEBUG_VERSION;
}

int VersionCheck::portOf(const lang::String& url) {
    int start, end;
    hostBounds(url, start, end);
    if (end >= url.length() || url[end] != ':')
        return 80;
    int port = 0, digits = 0;
    for (int i = end + 1; i < url.length() && url[i] != '/'; ++i, ++digits) {
        if (url[i] < '0' || url[i] > '9' || digits >= 5)
            return -1;
        port = port * 10 + (url[i] - '0');
    }
    return digits > 0 && port >= 1 && port <= 65535 ? port : -1;
}

lang::String VersionCheck::readBody(io::InputStream& in) {
    int announced = in.available();
    if (announced > MAX_RESPONSE_BYTES)
        throw lang::Exception(lang::Format("Response too large: {0} bytes", announced));
    // Without a length the body ends when the server closes; one byte more
    // than the limit tells a long body from one that just fits.
    int wanted = announced >= 0 ? announced : MAX_RESPONSE_BYTES + 1;
    std::vector<char> bytes(static_cast<size_t>(wanted) + 1);
    int got = 0;
    while (got < wanted) {
        int n = in.read(bytes.data() + got, wanted - got);
        if (n <= 0)
            break;
        got += n;
    }
    // Only the unknown-length case gets here: wanted is then 4097, so reading all of it shows the
    // body was longer than 4096.
    if (got > MAX_RESPONSE_BYTES)
        throw lang::Exception(lang::Format("Response too large: over {0} bytes", MAX_RESPONSE_BYTES));
    // The text ends at the first zero byte, as a C string would.
    return lang::String(bytes.data(), static_cast<int>(strnlen(bytes.data(), static_cast<size_t>(got))));
}

void VersionCheck::parseResponse(const lang::String& text, lang::String& latestVersion, lang::String& address) {
    lang::Array<lang::String> fields = text.split('&');
    // Four or eight fields pass; three or five throw before either output is touched.
    if (fields.size() % 4 != 0)
        throw lang::Exception(lang::Format("Malformed response"));
    latestVersion = lang::String();
    address = lang::String();
    for (int i = 0; i < fields.size(); ++i) {
        int equals = fields[i].indexOf('=');
        if (equals < 0)
            continue;
        lang::String key = fields[i].substring(0, equals);
        // A repeated key keeps its last value: "latest=1&latest=2&a=b&c=d" gives latest "2".
        if (key == "latest")
            latestVersion = fields[i].substring(equals + 1);
        else if (key == "url")
            address = fields[i].substring(equals + 1);
    }
}
