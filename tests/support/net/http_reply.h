// A one-shot web server for download tests, on the fake proxy's listener:
// it takes one request and sends the given reply (status line, headers and
// body as they stand) or nothing at all.
#pragma once
#include <string>
#include <vector>

#include "tests/support/net/fake_proxy.h"

namespace nettest {

inline std::string HttpOk(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

// Serves `replies` one connection each, in order; the requests' heads go to
// *requests (read them after Join). Where a reply holds kHold (which is not
// sent) the server waits holdMs, or until the client closes, before it sends
// the rest; a reply "" holds without a word. Each connection is closed after
// its reply.
constexpr char kHold = '\x01';

inline void ServeHttp(FakeProxy& server, std::vector<std::string> replies, std::vector<std::string>* requests,
                      int holdMs = 3000)
{
    server.Serve([replies, requests, holdMs](FakeProxy& s) {
        for (const std::string& reply : replies) {
            if (!s.Accept(20000))
                return;
            const std::string head = s.ReadUntil("\r\n\r\n");
            if (requests)
                requests->push_back(head);
            const std::size_t hold = reply.empty() ? 0 : reply.find(kHold);
            s.Send(reply.substr(0, hold));
            if (hold != std::string::npos) {
                s.Read(1, holdMs);  // until the client gives up or the time is over
                if (hold < reply.size())
                    s.Send(reply.substr(hold + 1));
            }
            s.CloseClient();
        }
    });
}

}  // namespace nettest
