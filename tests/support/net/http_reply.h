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
// *requests (read them after Join). After sending a reply that begins with
// kHold (which is not sent) the server holds the connection for holdMs
// before it closes it: "" holds without a word.
constexpr char kHold = '\x01';

inline void ServeHttp(FakeProxy& server, std::vector<std::string> replies, std::vector<std::string>* requests,
                      int holdMs = 3000)
{
    server.Serve([replies, requests, holdMs](FakeProxy& s) {
        for (const std::string& reply : replies) {
            if (!s.Accept())
                return;
            const std::string head = s.ReadUntil("\r\n\r\n");
            if (requests)
                requests->push_back(head);
            const bool hold = reply.empty() || reply[0] == kHold;
            s.Send(hold && !reply.empty() ? reply.substr(1) : reply);
            if (hold)
                s.Read(1, holdMs);  // until the client gives up or the time is over
            s.CloseClient();
        }
    });
}

}  // namespace nettest
