// Downloading a file over HTTP or HTTPS on the calling thread (what an
// internet session's OpenURL and reads give a worker thread): the body goes
// to a callback as it arrives. Only http:// and https:// addresses are
// fetched, redirects only to such addresses; the size and the time are
// bounded. The system's proxy settings apply.
#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

namespace platform {

struct WebDownloadLimits {
    std::size_t maxBytes = 64 * 1024;
    int timeoutMs = 30000;  // the whole download, in real time
    int maxRedirects = 5;
};

enum class WebDownloadResult {
    Done,      // the whole body went to the callback
    Refused,   // not an http:// or https:// address
    Failed,    // no connection, an HTTP error status or a broken transfer
    TooLarge,  // more than maxBytes
    TimedOut,
    Stopped,   // the callback or the stop flag ended it
};

// Blocks until the download ends. onData gets the body piece by piece and
// returns false to stop; stop, when given, is polled and ends it early.
// The address is GBK text.
WebDownloadResult DownloadWebFile(const std::string& url, const WebDownloadLimits& limits,
                                  const std::function<bool(const char* data, std::size_t size)>& onData,
                                  const std::atomic<bool>* stop = nullptr);

}  // namespace platform
