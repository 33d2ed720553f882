// A tiny HTTP server on 127.0.0.1 for the web-view tests: keeps every whole
// request and answers each with a small page (or the page it is given).
#pragma once
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace test_web {

// Works on the Qt event loop of the thread that made it, so connections are taken and answered
// only while events are processed, as WaitFor does. For the same reason requests and pages need no
// lock.
class RecordingServer {
public:
    struct Request {
        QByteArray method, path, head, body;
    };

    RecordingServer()
    {
        // Port 0 lets the system choose a free port, which Port() then reports.
        server_.listen(QHostAddress(QHostAddress::LocalHost), 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // One request may arrive over several readyRead signals, so each connection
                // gathers its bytes in its own buffer, which lives as long as the handler that
                // holds it.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    Take(socket, buffer.get());
                });
            }
        });
    }
    quint16 Port() const { return server_.serverPort(); }
    std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(Port()) + path; }
    std::vector<Request> requests;
    std::map<std::string, std::string> pages;  // path -> page

private:
    // Answers each request that is complete in the buffer and leaves an unfinished rest for the
    // next call.
    void Take(QTcpSocket* socket, QByteArray* buffer)
    {
        for (;;) {
            int end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            QByteArray head = buffer->left(end);
            int length = 0;
            // Splitting at '\n' leaves a '\r' on the line, which trimmed() removes before toInt().
            // Without this header the length stays 0.
            for (const QByteArray& line : head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toInt();
            if (buffer->size() < end + 4 + length)
                return;
            QList<QByteArray> first = head.left(head.indexOf('\r')).split(' ');
            requests.push_back({first.value(0), first.value(1), head, buffer->mid(end + 4, length)});
            buffer->remove(0, end + 4 + length);
            // The count check comes first because operator[] would add an empty page for an
            // unknown path.
            QByteArray page = pages.count(requests.back().path.toStdString())
                                  ? QByteArray::fromStdString(pages[requests.back().path.toStdString()])
                                  : QByteArray("<p>advert</p>");
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                          QByteArray::number(page.size()) + "\r\n\r\n" + page);
        }
    }
    QTcpServer server_;
};

// Handles events until the condition holds or the time is up. The last call to done() lets a
// condition met during the final round still count.
inline bool WaitFor(const std::function<bool()>& done, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace test_web
