/*
 * Tests the URL and header helpers behind HttpFileInputStream without a network. splitUrl and
 * requestText run on fixed strings, and HttpHeader::read is fed from a Source that serves a string
 * on demand. contentLength is checked against a table of header texts covering case, spacing,
 * signs, overflow and embedded zero bytes.
 */
#include "lang/Throwable.h"
#include "net/HttpFileInputStream.h"
#include "net/HttpHeader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using net::HttpFileInputStream;
using net::HttpHeader;

namespace {

// Serves bytes of a string, as many as asked, like a socket that has them.
struct Source {
    std::string bytes;
    size_t pos = 0;
    int calls = 0;
    // Copies min(remaining, count) bytes and returns that count. Once the string is used up it
    // returns 0, as a closed socket would, and it counts every call, including those.
    int operator()(void* buffer, int count) {
        ++calls;
        int n = static_cast<int>(std::min(bytes.size() - pos, static_cast<size_t>(count)));
        std::memcpy(buffer, bytes.data() + pos, static_cast<size_t>(n));
        pos += static_cast<size_t>(n);
        return n;
    }
};

int lengthOf(const std::string& header) {
    return HttpHeader::contentLength(header.data(), static_cast<int>(header.size()));
}

} // namespace

TEST(HttpUrl, HostAndPath) {
    // The port is dropped from the host, and the query stays whole even when it contains slashes.
    // A missing scheme is accepted, and an empty host is not an error.
    const struct {
        const char* url;
        const char* host;
        const char* path;
    } cases[] = {
        {"http://H/v.txt", "H", "/v.txt"},
        {"http://H:8080/v.txt", "H", "/v.txt"},
        {"http://example.org/a/b?x=1&y=/z", "example.org", "/a/b?x=1&y=/z"},
        {"example.org/v", "example.org", "/v"},
        {"http:///x", "", "/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        lang::String host, path;
        HttpFileInputStream::splitUrl(c.url, host, path);
        EXPECT_STREQ(c.host, host.c_str());
        EXPECT_STREQ(c.path, path.c_str());
    }
    // With no path after the host, with or without a port or scheme, splitUrl throws with a
    // message that names the URL.
    for (const char* url : {"http://H", "http://H:80", "H"}) {
        SCOPED_TRACE(url);
        try {
            lang::String host, path;
            HttpFileInputStream::splitUrl(url, host, path);
            FAIL();
        } catch (const lang::Exception& e) {
            EXPECT_EQ(std::string("Missing filename in url ") + url, e.getMessage().c_str());
        }
    }
}

TEST(HttpUrl, RequestBytes) {
    // The port in the URL is left out of Host. A User-Agent line appears only for a non-empty
    // agent, between Accept and Connection.
    EXPECT_STREQ("GET /v.txt HTTP/1.1\r\nHost: H\r\nAccept: */*\r\nConnection: close\r\n\r\n",
                 HttpFileInputStream::requestText("http://H:81/v.txt", "").c_str());
    EXPECT_STREQ("GET /q?a=1 HTTP/1.1\r\nHost: H\r\nAccept: */*\r\nUser-Agent: Tvh/1.0\r\nConnection: close\r\n\r\n",
                 HttpFileInputStream::requestText("http://H/q?a=1", "Tvh/1.0").c_str());
}

TEST(HttpHeader, ReadsUpToTheBlankLineAndNoFurther) {
    Source src{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"};
    // std::ref passes src itself, so pos and calls reflect what read consumed.
    lang::String header = HttpHeader::read(std::ref(src));
    EXPECT_STREQ("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", header.c_str());
    EXPECT_EQ(header.length(), src.calls);     // one byte per receive
    EXPECT_EQ(5u, src.bytes.size() - src.pos); // the body is left in the source
}

TEST(HttpHeader, EndOfDataEndsTheHeader) {
    Source src{"HTTP/1.1 200 OK\r\nX: y"};
    // Without a blank line, everything up to the end of the data is the header. No data at all
    // gives an empty header rather than an error.
    EXPECT_STREQ("HTTP/1.1 200 OK\r\nX: y", HttpHeader::read(std::ref(src)).c_str());
    Source empty{""};
    EXPECT_STREQ("", HttpHeader::read(std::ref(empty)).c_str());
}

TEST(HttpHeader, EndlessHeaderIsCapped) {
    Source src{std::string(HttpHeader::MAX_SIZE + 100, 'a')};
    try {
        HttpHeader::read(std::ref(src));
        FAIL();
    } catch (const lang::Exception& e) {
        EXPECT_STREQ("HTTP header too long", e.getMessage().c_str());
    }
    // read takes exactly MAX_SIZE bytes from the source before it throws, and no more.
    EXPECT_EQ(static_cast<size_t>(HttpHeader::MAX_SIZE), src.pos);
    // Exactly at the cap with a proper ending is still a header.
    Source full{std::string(HttpHeader::MAX_SIZE - 4, 'b') + "\r\n\r\n"};
    EXPECT_EQ(HttpHeader::MAX_SIZE, HttpHeader::read(std::ref(full)).length());
}

TEST(HttpHeader, ContentLength) {
    const struct {
        const char* header;
        int length;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n", 12},
        {"HTTP/1.1 200 OK\r\ncontent-length: 12\r\n\r\n", -1},
        {"HTTP/1.1 200 OK\r\nContent-Length:12\r\n\r\n", -1},
        {"HTTP/1.1 200 OK\r\n\r\n", -1},
        {"X-Content-Length: 7\r\nContent-Length: 9\r\n", 7}, // first match anywhere
        {"Content-Length: abc\r\n", 0},
        {"Content-Length: -5\r\n", -1},
        {"Content-Length: 99999999999999999999\r\n", -1},
        {"Content-Length: 2147483648\r\n", -1},
        {"Content-Length: 2147483647", 2147483647},
        {"Content-Length: ", 0},
    };
    // The name must match exactly, with one space after the colon, and the first match anywhere
    // wins. Digits that do not parse give 0, while negative values and anything above 2147483647
    // give -1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(c.length, lengthOf(c.header));
    }
    // A zero byte in the header does not hide what follows it.
    EXPECT_EQ(3, lengthOf(std::string("A\0B\r\nContent-Length: 3\r\n", 24)));
}
