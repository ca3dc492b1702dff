/*
 * Exercises HttpFileInputStream against a real one-connection server on the loopback address and
 * against injected name look-ups. Each test builds a LoopbackServer whose scenario decides what
 * bytes, if any, go back after the request header. The client is built with Options from local(),
 * which aim it at that server's port with a short timeout. Construction sends the request and
 * reads the reply header, so server.request() is compared after it returns or throws, while read()
 * and available() cover the body. Timing tests measure with steady_clock and allow wide upper
 * bounds so that slow machines still pass.
 */
#include "lang/Throwable.h"
#include "net/HttpFileInputStream.h"
#include "support/MessageOf.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using net::HttpFileInputStream;

namespace {

// A one-connection HTTP server on 127.0.0.1 running in a thread. It records
// the request bytes up to the blank line and then hands the connection to the
// scenario. Every wait is bounded so that a failing client cannot hang the test.
class LoopbackServer {
public:
    using Scenario = std::function<void(int fd)>;

    // Port 0 lets the kernel pick a free port, which getsockname reads back below, and a backlog
    // of 1 suits the single connection. A failed bind or listen is recorded as a test failure
    // rather than thrown.
    explicit LoopbackServer(Scenario scenario) : m_scenario(std::move(scenario)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(m_listen, 1) != 0)
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
        socklen_t len = sizeof(addr);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // Started last so that run() sees the listening socket and every field already set.
        m_thread = std::thread([this] { run(); });
    }
    // m_stop is raised before the join so that scenarios polling stopping() leave their loops, and
    // the thread is joined before the listening socket is closed.
    ~LoopbackServer() {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }

    int port() const { return m_port; }
    // Valid once the client's constructor has returned or thrown.
    std::string request() {
        // Waits at most about five seconds. run() sets the flag on every exit path, including a
        // timed-out accept, and the atomic load makes m_request, filled before that store, visible
        // here.
        waitUntil([this] { return m_requestDone.load(); });
        return m_request;
    }
    bool stopping() const { return m_stop; }

    static void sendAll(int fd, const std::string& bytes) {
        size_t off = 0;
        while (off < bytes.size()) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a
            // SIGPIPE that would end the test process. Any error or zero return stops sending
            // without a report.
            ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            off += static_cast<size_t>(n);
        }
    }

    // Polls every 10 ms for at most 500 rounds, about five seconds, and returns whether or not
    // done became true.
    static void waitUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

private:
    void run() {
        pollfd p{m_listen, POLLIN, 0};
        // No client came within five seconds, so the request is marked done and request() does not
        // wait in vain.
        if (::poll(&p, 1, 5000) <= 0) {
            m_requestDone = true;
            return;
        }
        int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0) {
            m_requestDone = true;
            return;
        }
        char c;
        // Reads one byte at a time so that recording stops exactly at the first blank line and
        // nothing after it is consumed. 100000 bytes, five seconds of silence or a failed receive
        // also end it.
        while (m_request.size() < 100000 &&
               (m_request.size() < 4 || m_request.compare(m_request.size() - 4, 4, "\r\n\r\n") != 0)) {
            pollfd q{fd, POLLIN, 0};
            if (::poll(&q, 1, 5000) <= 0 || ::recv(fd, &c, 1, 0) != 1)
                break;
            m_request.push_back(c);
        }
        // Published before the scenario runs, so the test can check the request while the scenario
        // is still sending or holding the connection.
        m_requestDone = true;
        m_scenario(fd);
        ::close(fd);
    }

    Scenario m_scenario;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    std::string m_request;
    // Atomic because the test thread reads them while the server thread writes them.
    std::atomic<bool> m_requestDone{false};
    std::atomic<bool> m_stop{false};
};

// Only the port and timeout are set and the rest keeps its defaults; the 2000 ms default keeps a
// failing test short.
HttpFileInputStream::Options local(int port, int timeoutMillis = 2000) {
    HttpFileInputStream::Options o;
    o.port = port;
    o.timeoutMillis = timeoutMillis;
    return o;
}

std::string readAll(HttpFileInputStream& in, int bufferSize) {
    std::string body;
    std::string buf(static_cast<size_t>(bufferSize), '\0');
    // At most 1000 reads, so a stream that never ends cannot hang the test. The loop stops at the
    // first zero or negative count.
    for (int i = 0; i < 1000; ++i) {
        int n = in.read(buf.data(), bufferSize);
        if (n <= 0)
            break;
        body.append(buf.data(), static_cast<size_t>(n));
    }
    return body;
}

using tvhtest::messageOf;

using Clock = std::chrono::steady_clock;

long long millisSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

} // namespace

TEST(HttpFileInputStream, SendsTheExactRequestAndReadsTheBody) {
    LoopbackServer server(
        [](int fd) { LoopbackServer::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nversion=1.2\n"); });
    // The port in the URL is not used; the Host line carries the bare host.
    HttpFileInputStream in("http://127.0.0.1:9/v.txt", "", local(server.port()));
    EXPECT_EQ("GET /v.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\nConnection: close\r\n\r\n", server.request());
    EXPECT_EQ(12, in.available());
    char body[12];
    ASSERT_EQ(12, in.read(body, 12));
    EXPECT_EQ("version=1.2\n", std::string(body, 12));
    // available() still reports 12 after the body has been read, so it gives the header's length,
    // not the bytes that remain.
    EXPECT_EQ(12, in.available());
    // Seeking is refused, and toString() gives an empty string.
    EXPECT_FALSE(in.seek(0, 0));
    EXPECT_STREQ("", in.toString().c_str());
}

TEST(HttpFileInputStream, UserAgentLine) {
    LoopbackServer server([](int fd) { LoopbackServer::sendAll(fd, "HTTP/1.1 204 No Content\r\n\r\n"); });
    HttpFileInputStream in("http://localhost/check?v=3", "Tarvenholt", local(server.port()));
    EXPECT_EQ("GET /check?v=3 HTTP/1.1\r\nHost: localhost\r\nAccept: */*\r\nUser-Agent: Tarvenholt\r\n"
              "Connection: close\r\n\r\n",
              server.request());
    // A 204 reply without Content-Length leaves available() at -1.
    EXPECT_EQ(-1, in.available());
}

TEST(HttpFileInputStream, WithoutContentLengthReadsUntilClose) {
    LoopbackServer server([](int fd) {
        LoopbackServer::sendAll(fd, "HTTP/1.1 200 OK\r\ncontent-length: 4\r\n\r\nkey=value\nother=1\n");
    });
    HttpFileInputStream in("http://127.0.0.1/v", "", local(server.port()));
    // The header name is matched case-sensitively, so the lowercase line is ignored. With no
    // length the body runs until the close: all 18 bytes, in reads of 5, 5, 5 and 3.
    EXPECT_EQ(-1, in.available());
    EXPECT_EQ("key=value\nother=1\n", readAll(in, 5));
}

TEST(HttpFileInputStream, ServerClosingEarlyGivesAShortRead) {
    LoopbackServer server(
        [](int fd) { LoopbackServer::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789"); });
    HttpFileInputStream in("http://127.0.0.1/v", "", local(server.port()));
    EXPECT_EQ(100, in.available());
    char buf[100];
    // Only 10 of the promised 100 bytes arrive before the close. The first read returns those 10
    // and the next returns 0 instead of throwing.
    EXPECT_EQ(10, in.read(buf, 100));
    EXPECT_EQ(0, in.read(buf, 100));
}

TEST(HttpFileInputStream, ReadsNeverPassTheCallersBuffer) {
    LoopbackServer server([](int fd) {
        LoopbackServer::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n" + std::string(5000, 'z'));
    });
    HttpFileInputStream in("http://127.0.0.1/v", "", local(server.port()));
    char buf[16];
    std::memset(buf, '#', sizeof(buf));
    // The server sends far more than Content-Length 3 claims, yet the read returns 8. It fills
    // exactly the caller's 8 bytes and leaves the guard bytes after them untouched, so the
    // header's length does not cap a read.
    EXPECT_EQ(8, in.read(buf, 8));
    EXPECT_EQ(std::string(8, 'z'), std::string(buf, 8));
    EXPECT_EQ(std::string(8, '#'), std::string(buf + 8, 8));
}

TEST(HttpFileInputStream, ServerClosingBeforeTheHeader) {
    // The server closes right after the request. Construction still succeeds, available() is -1
    // and the first read returns 0.
    LoopbackServer server([](int) {});
    HttpFileInputStream in("http://127.0.0.1/v", "", local(server.port()));
    EXPECT_EQ(-1, in.available());
    char buf[4];
    EXPECT_EQ(0, in.read(buf, 4));
}

TEST(HttpFileInputStream, SilentServerTimesOut) {
    LoopbackServer server([&](int) {
        // Holds the connection open without a word until the test ends.
        for (int i = 0; i < 500 && !server.stopping(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    Clock::time_point start = Clock::now();
    std::string message =
        messageOf([&] { HttpFileInputStream in("http://127.0.0.1/v", "", local(server.port(), 300)); });
    long long elapsed = millisSince(start);
    // rfind at position 0 is a prefix test: only the start of the message is fixed, and the error
    // number may vary.
    EXPECT_EQ(0u, message.rfind("Receive failed, error: ", 0)) << message;
    // The lower bound is the 300 ms timeout less 50 ms of slack. The upper bound is far below the
    // server's five-second hold.
    EXPECT_GE(elapsed, 250);
    EXPECT_LT(elapsed, 3000);
}

TEST(HttpFileInputStream, TricklingHeaderIsBoundedAsAWhole) {
    LoopbackServer server([&](int fd) {
        // One byte every 50 ms: each receive is quick, the header never ends.
        for (int i = 0; i < 200 && !server.stopping(); ++i) {
            LoopbackServer::sendAll(fd, "a");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    Clock::time_point start = Clock::now();
    std::string message =
        messageOf([&] { HttpFileInputStream in("http://127.0.0.1/v", "", local(server.port(), 400)); });
    long long elapsed = millisSince(start);
    EXPECT_EQ(0u, message.rfind("Receive failed, error: ", 0)) << message;
    // Each single receive finishes well within 400 ms, so only a deadline on the whole header can
    // end it. Without one, the trickle would last 200 × 50 ms = 10 s, past the 3000 ms bound.
    EXPECT_LT(elapsed, 3000);
}

TEST(HttpFileInputStream, TricklingBodyIsBoundedPerRead) {
    LoopbackServer server([&](int fd) {
        LoopbackServer::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
        for (int i = 0; i < 200 && !server.stopping(); ++i) {
            LoopbackServer::sendAll(fd, "b");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    HttpFileInputStream in("http://127.0.0.1/v", "", local(server.port(), 400));
    char buf[100];
    Clock::time_point start = Clock::now();
    // The 100 bytes would take 5 s at one every 50 ms. With a 400 ms limit, the read must throw
    // rather than return the few bytes that did arrive.
    std::string message = messageOf([&] { in.read(buf, 100); });
    EXPECT_EQ("Receive failed, error: 110", message); // ETIMEDOUT, not a short read
    EXPECT_LT(millisSince(start), 3000);
}

TEST(HttpFileInputStream, EndlessHeaderIsRefused) {
    // 70000 bytes without a blank line exceed the header cap, so the constructor throws instead of
    // reading on.
    LoopbackServer server([](int fd) { LoopbackServer::sendAll(fd, std::string(70000, 'h')); });
    EXPECT_EQ("HTTP header too long",
              messageOf([&] { HttpFileInputStream in("http://127.0.0.1/v", "", local(server.port())); }));
}

TEST(HttpFileInputStream, ConnectFailures) {
    // Take a free port and close it again: nothing listens there.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t len = sizeof(addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    int port = ntohs(addr.sin_port);
    ::close(fd);

    // Nothing listens on the port, so the connection is refused.
    EXPECT_EQ("Could not connect to host 127.0.0.1",
              messageOf([&] { HttpFileInputStream in("http://127.0.0.1/v", "", local(port)); }));
    // A URL without a path is rejected with its own message rather than the connect error.
    EXPECT_EQ("Missing filename in url http://127.0.0.1",
              messageOf([&] { HttpFileInputStream in("http://127.0.0.1", "", local(port)); }));
}

namespace {

// A name server that does not answer until the test lets it.
struct StuckLookup {
    // released is set by release() and returned by the look-up as it exits; both are guarded by
    // mutex.
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    bool returned = false;

    // The lambda holds a shared_ptr to the struct, so the mutex and flags live as long as the
    // look-up thread, even after the test body has moved on. It blocks until released, then
    // records that it returned and answers with no addresses.
    static net::NameResolver::Lookup hold(const std::shared_ptr<StuckLookup>& self) {
        return [self](const std::string&, const std::string&) {
            std::unique_lock<std::mutex> lock(self->mutex);
            self->changed.wait(lock, [&] { return self->released; });
            self->returned = true;
            self->changed.notify_all();
            return std::vector<net::SocketAddress>();
        };
    }
    // Lets the look-up return and waits until it has, so no helper thread
    // outlives the test.
    void release() {
        std::unique_lock<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
        // Bounded at five seconds, so a look-up that never started cannot stall the test.
        changed.wait_for(lock, std::chrono::seconds(5), [&] { return returned; });
    }
};

net::SocketAddress loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    net::SocketAddress a;
    a.family = AF_INET;
    a.type = SOCK_STREAM;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&addr);
    a.address.assign(bytes, bytes + sizeof(addr));
    return a;
}

} // namespace

TEST(HttpFileInputStream, SilentNameServerTimesOut) {
    auto stuck = std::make_shared<StuckLookup>();
    // Port 80 is never reached. The look-up blocks until released, so only the 300 ms limit can
    // end construction.
    HttpFileInputStream::Options options = local(80, 300);
    options.lookup = StuckLookup::hold(stuck);
    Clock::time_point start = Clock::now();
    std::string message = messageOf([&] { HttpFileInputStream in("http://updates.example/v.txt", "", options); });
    long long elapsed = millisSince(start);
    // Called only after the time is taken, so that waiting for the look-up thread does not count
    // toward elapsed.
    stuck->release();
    EXPECT_EQ("Failed to resolve address for updates.example: no answer within 300 ms", message);
    EXPECT_GE(elapsed, 250);
    EXPECT_LT(elapsed, 3000);
}

TEST(HttpFileInputStream, ConnectsToWhatTheLookupAnswers) {
    LoopbackServer server(
        [](int fd) { LoopbackServer::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"); });
    // The look-up runs on a thread that may outlive the request; what it
    // writes must outlive it too.
    auto asked = std::make_shared<std::pair<std::string, std::string>>();
    HttpFileInputStream::Options options = local(80);
    // Records what it was asked, then answers with the test server's real address whatever the
    // host is.
    options.lookup = [asked, port = server.port()](const std::string& host, const std::string& service) {
        *asked = {host, service};
        return std::vector<net::SocketAddress>{loopback(port)};
    };
    HttpFileInputStream in("http://updates.example:8080/v.txt", "", options);
    EXPECT_EQ("updates.example", asked->first);
    // The service is the options' port as text, not the 8080 in the URL, and the Host line leaves
    // the port out.
    EXPECT_EQ("80", asked->second);
    EXPECT_EQ("GET /v.txt HTTP/1.1\r\nHost: updates.example\r\nAccept: */*\r\nConnection: close\r\n\r\n",
              server.request());
    EXPECT_EQ(2, in.available());
}

TEST(HttpFileInputStream, UnknownOrFailingLookup) {
    HttpFileInputStream::Options options = local(80);
    options.lookup = [](const std::string&, const std::string&) { return std::vector<net::SocketAddress>(); };
    // An empty answer and a throwing look-up give the same message; the look-up's own exception
    // text does not appear.
    EXPECT_EQ("Failed to resolve address for nowhere.example",
              messageOf([&] { HttpFileInputStream in("http://nowhere.example/v", "", options); }));
    options.lookup = [](const std::string&, const std::string&) -> std::vector<net::SocketAddress> {
        throw std::runtime_error("resolver broke");
    };
    EXPECT_EQ("Failed to resolve address for nowhere.example",
              messageOf([&] { HttpFileInputStream in("http://nowhere.example/v", "", options); }));
}

TEST(InetSocket, UnconnectedSocketRefusesIo) {
    net::InetSocket socket;
    char c = 0;
    // A socket that was never connected throws on both send and receive.
    EXPECT_EQ("Trying to send to unconnected socket", messageOf([&] { socket.send(&c, 1); }));
    EXPECT_EQ("Trying to recv from unconnected socket", messageOf([&] { socket.receive(&c, 1); }));
}
