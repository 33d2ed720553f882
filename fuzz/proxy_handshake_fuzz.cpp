// A proxy's answers to every kind of handshake, read in the pieces the
// handshake asks for: it never asks for more than its answer holds, and it
// ends (done or failed) without reading past it.
#include <string>

#include "brx/proxy_socket.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const std::uint8_t choice = in.Byte();
    const int kind = 1 + choice % 4;
    const bool credentials = (choice & 0x10) != 0;
    const int command = (choice & 0x20) ? kProxyBind : kProxyConnect;
    const DWORD address = (choice & 0x40) ? 0x0500000Au : 0;
    const std::string name(in.Text());
    const std::string user(in.Text());
    const std::string password(in.Text());
    ProxyHandshake handshake;
    if (!handshake.Start(kind, name, address, 21300, credentials, user, password, command)) {
        fuzz::Check(handshake.error() != kProxyOk, "refused start without an error");
        return 0;
    }
    for (int steps = 0; handshake.running(); ++steps) {
        fuzz::Check(steps < 100000, "handshake never ends");
        handshake.TakeOutput();
        const unsigned wanted = handshake.Wanted();
        fuzz::Check(wanted > 0, "a running handshake that wants nothing");
        const std::uint8_t split = in.Byte();
        const unsigned piece = split % wanted + 1;
        const std::string_view bytes = in.Take(piece);
        if (bytes.empty())
            return 0;  // the proxy went quiet
        const auto result = handshake.Feed(reinterpret_cast<const BYTE*>(bytes.data()), unsigned(bytes.size()));
        if (result == ProxyHandshake::Result::Failed)
            fuzz::Check(handshake.error() != kProxyOk && !handshake.running(), "failure without an error");
        if (result == ProxyHandshake::Result::Done)
            fuzz::Check(!handshake.running() && handshake.Wanted() == 0, "done but still reading");
    }
    return 0;
}
