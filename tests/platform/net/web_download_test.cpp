// Web downloads against a one-shot server on loopback: the body in pieces,
// addresses that are no web pages refused, bodies over the limit, error
// statuses, silence past the time-out, a caller that stops, and redirects
// followed only to web pages.
#include <gtest/gtest.h>

#include "platform/net/web_download.h"
#include "tests/support/net/http_reply.h"

namespace {

using platform::DownloadWebFile;
using platform::WebDownloadLimits;
using platform::WebDownloadResult;

struct Fetched {
    WebDownloadResult result;
    std::string body;
};

// Runs one download and keeps both its result and the bytes that came in. The callback appends a
// piece before it tests the length, so the piece that reaches stopAfter is kept. With the default
// SIZE_MAX the caller does not stop the download.
Fetched Fetch(const std::string& url, WebDownloadLimits limits = {}, std::size_t stopAfter = SIZE_MAX)
{
    Fetched f{WebDownloadResult::Failed, {}};
    f.result = DownloadWebFile(url, limits, [&](const char* data, std::size_t size) {
        f.body.append(data, size);
        return f.body.size() < stopAfter;
    });
    return f;
}

std::string At(const nettest::FakeProxy& server, const std::string& path)
{
    return "http://127.0.0.1:" + std::to_string(server.port()) + path;
}

TEST(WebDownload, TheBodyArrivesWhole)
{
    nettest::FakeProxy server;
    std::vector<std::string> requests;
    const std::string body(40000, 'n');
    nettest::ServeHttp(server, {nettest::HttpOk(body)}, &requests);
    // The path is given with two leading slashes, and the request line below must carry only one.
    const Fetched f = Fetch(At(server, "//notify/game/77.txt"));
    // Join comes before the checks, because requests is filled from the server's side.
    server.Join();
    EXPECT_EQ(f.result, WebDownloadResult::Done);
    EXPECT_EQ(f.body, body);
    ASSERT_EQ(requests.size(), 1u);
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means the
    // request starts with this line.
    EXPECT_EQ(requests[0].rfind("GET /notify/game/77.txt HTTP/1.1\r\n", 0), 0u) << requests[0];
}

TEST(WebDownload, OnlyWebAddressesAreFetched)
{
    // Other schemes, a missing host, a missing scheme and a blank inside the host. No server runs
    // here, so Refused has to come from the address alone.
    for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "javascript:alert(1)", "http://", "notify.txt",
                            "http://a b/"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(Fetch(url).result, WebDownloadResult::Refused);
    }
}

TEST(WebDownload, FailuresAndLimitsEndTheDownload)
{
    struct Case {
        const char* name;
        std::string reply;
        WebDownloadLimits limits;
        std::size_t stopAfter;
        WebDownloadResult result;
    };
    // The first limit counts body bytes and is inclusive: 65536 bytes still end as Done, while
    // 70000 end as TooLarge. The silent server's row cuts the second limit from 10000 to 200, so
    // that the time-out comes soon.
    const Case cases[] = {
        {"a body over the limit", nettest::HttpOk(std::string(70000, 'x')), {65536, 10000, 5}, SIZE_MAX,
         WebDownloadResult::TooLarge},
        {"a body at the limit", nettest::HttpOk(std::string(65536, 'x')), {65536, 10000, 5}, SIZE_MAX,
         WebDownloadResult::Done},
        {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", {}, SIZE_MAX, WebDownloadResult::Failed},
        {"a server that says nothing", "", {65536, 200, 5}, SIZE_MAX, WebDownloadResult::TimedOut},
        {"a caller that has enough", nettest::HttpOk(std::string(30000, 'x')), {}, 10, WebDownloadResult::Stopped},
        {"a body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc",
         {}, SIZE_MAX, WebDownloadResult::Failed},
        {"a redirect to a file", "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n",
         {}, SIZE_MAX, WebDownloadResult::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nettest::FakeProxy server;
        nettest::ServeHttp(server, {c.reply}, nullptr, 400);
        EXPECT_EQ(Fetch(At(server, "/n.txt"), c.limits, c.stopAfter).result, c.result);
        server.Join();
    }
}

TEST(WebDownload, ARedirectToAnotherPageIsFollowed)
{
    nettest::FakeProxy server;
    std::vector<std::string> requests;
    // At puts this server's own port into Location, so the second request comes back to the same
    // server, which gives its two replies in order.
    const std::string moved = "HTTP/1.1 302 Found\r\nLocation: " + At(server, "/b.txt") +
                              "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    nettest::ServeHttp(server, {moved, nettest::HttpOk("<notify>b")}, &requests);
    const Fetched f = Fetch(At(server, "/a.txt"));
    server.Join();
    EXPECT_EQ(f.result, WebDownloadResult::Done);
    EXPECT_EQ(f.body, "<notify>b");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].rfind("GET /b.txt", 0), 0u);
}

TEST(WebDownload, AnUnreachableServerFails)
{
    int port;
    {
        // The inner block ends the server's life before the fetch, leaving a port number that was
        // just in use but has no server behind it.
        nettest::FakeProxy closed;
        port = closed.port();
    }
    EXPECT_EQ(Fetch("http://127.0.0.1:" + std::to_string(port) + "/x").result, WebDownloadResult::Failed);
}

}  // namespace
