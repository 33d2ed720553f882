/*
 * Fetches one address with Qt's asynchronous network classes and makes the call blocking by
 * running an event loop of its own. Body data goes from the reply through take to the caller's
 * callback, in pieces of up to 16 KB. The deadline, the poll of the stop flag and the reply's
 * signals all run in that loop. They share the ended flag, so the first reason to end decides the
 * result and later signals change nothing.
 */
#include "platform/net/web_download.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "platform/core/qt_text.h"

namespace platform {

namespace {

// A raised stop flag is noticed after about this long, provided the callback does not hold up the
// loop.
constexpr int kStopPollMs = 20;

bool IsWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // The host test turns away an address such as "http:/file", which has a web scheme but names
    // no server.
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// A body that ended before the length its head announced (when it came
// uncompressed, so that the length counts what arrived).
bool CutShort(const QNetworkReply& reply, std::size_t received)
{
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid() || reply.hasRawHeader("Content-Encoding"))
        return false;
    // With 1000 bytes announced and 600 received, the body was cut short. Without a valid length
    // there is nothing to compare, so the case above answers false.
    return received < static_cast<std::size_t>(length.toLongLong());
}

// The system's proxy settings for this download only.
class SystemProxies : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        return QNetworkProxyFactory::systemProxyForQuery(query);
    }
};

}  // namespace

WebDownloadResult DownloadWebFile(const std::string& url, const WebDownloadLimits& limits,
                                  const std::function<bool(const char* data, std::size_t size)>& onData,
                                  const std::atomic<bool>* stop)
{
    const QUrl address(ToQString(url), QUrl::StrictMode);
    if (!IsWebScheme(address))
        return WebDownloadResult::Refused;

    // The loop first: it gives a thread without one its event dispatcher.
    QEventLoop loop;
    QNetworkAccessManager manager;
    // The manager takes ownership of the factory and deletes it.
    manager.setProxyFactory(new SystemProxies);
    QNetworkRequest request(address);
    // Redirects stay on http and https, never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits.maxRedirects);
    // Declared after the manager and so destroyed before it. In the other order the manager would
    // delete the reply as its child and this pointer would delete it again.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));

    bool ended = false;
    WebDownloadResult result = WebDownloadResult::Done;
    std::size_t total = 0;
    auto end = [&](WebDownloadResult why) {
        if (ended)
            return;
        // Set before abort(), which emits finished at once; that handler must find the flag set,
        // or it would replace the reason with Failed.
        ended = true;
        result = why;
        reply->abort();
        loop.quit();
    };
    auto take = [&] {
        while (!ended && reply->bytesAvailable() > 0) {
            const QByteArray piece = reply->read(16 * 1024);
            if (piece.isEmpty())
                break;
            total += static_cast<std::size_t>(piece.size());
            // Checked before delivery, so the piece that crosses the limit never reaches the
            // callback. With a limit of 65536, four pieces of 16384 pass and one more byte gives
            // TooLarge.
            if (total > limits.maxBytes)
                return end(WebDownloadResult::TooLarge);
            if (!onData(piece.constData(), static_cast<std::size_t>(piece.size())))
                return end(WebDownloadResult::Stopped);
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, [&] {
        if (ended)
            return;
        // Data still buffered is delivered before total is compared with the announced length.
        // This may itself end the download, hence the second test of ended.
        if (reply->error() == QNetworkReply::NoError)
            take();
        if (ended)
            return;
        ended = true;
        result = reply->error() == QNetworkReply::NoError && !CutShort(*reply, total) ? WebDownloadResult::Done
                                                                                      : WebDownloadResult::Failed;
        loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { end(WebDownloadResult::TimedOut); });
    // A timeout of zero or less means no deadline.
    if (limits.timeoutMs > 0)
        deadline.start(limits.timeoutMs);
    QTimer poll;
    if (stop) {
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (stop->load())
                end(WebDownloadResult::Stopped);
        });
        poll.start(kStopPollMs);
    }
    // Every handler above runs inside this loop, which they end.
    loop.exec();
    return result;
}

}  // namespace platform
