// The meeting of the thread queue with Qt's event loop on the main thread:
// GetMessage/PeekMessage process Qt's events while they wait, and when a Qt
// loop runs the thread instead (a modal dialog), queued messages, timers and
// watches are dispatched from it.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <map>
#include <poll.h>
#include <unistd.h>

#include "platform/core/queue_state.h"

namespace platform::detail {

class QtBridge : public QObject {
public:
    explicit QtBridge(const std::shared_ptr<Queue>& queue)
        : queue_(queue), wake_(queue->wakeFd, QSocketNotifier::Read, this)
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&wake_, &QSocketNotifier::activated, this, [this] {
            if (auto q = queue_.lock()) {
                std::uint64_t count;
                (void)::read(q->wakeFd, &count, sizeof count);
            }
            PumpOutsideWait();
        });
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { PumpOutsideWait(); });
    }

    void ArmTimer(int ms)
    {
        if (ms < 0)
            timer_.stop();
        else
            timer_.start(ms);
    }

    void AddWatch(int id, int fd, short events)
    {
        auto& set = watches_[id];
        set.read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        set.write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        set.exception = new QSocketNotifier(fd, QSocketNotifier::Exception, this);
        for (QSocketNotifier* n : {set.read, set.write, set.exception})
            QObject::connect(n, &QSocketNotifier::activated, this, [this, id] { Fire(id); });
        Enable(set, events);
    }

    void ChangeWatch(int id, short events)
    {
        auto it = watches_.find(id);
        if (it != watches_.end())
            Enable(it->second, events);
    }

    void RemoveWatch(int id)
    {
        auto it = watches_.find(id);
        if (it == watches_.end())
            return;
        // The watch may be removed from inside its own callback.
        for (QSocketNotifier* n : {it->second.read, it->second.write, it->second.exception}) {
            n->setEnabled(false);
            n->deleteLater();
        }
        watches_.erase(it);
    }

private:
    struct Notifiers {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
        QSocketNotifier* exception = nullptr;
    };

    static void Enable(Notifiers& set, short events)
    {
        set.read->setEnabled(events & POLLIN);
        set.write->setEnabled(events & POLLOUT);
        set.exception->setEnabled(events & POLLPRI);
    }

    void PumpOutsideWait()
    {
        auto q = queue_.lock();
        if (!q)
            return;
        if (q->waitDepth > 0 && QThread::currentThread()->loopLevel() <= q->waitLoopLevel)
            return;  // GetMessage/PeekMessage is running and takes it from here
        PumpQueue(*q);
        ArmTimer(NextTimerWait(*q));
    }

    void Fire(int id)
    {
        std::shared_ptr<std::function<void(short)>> callback;
        pollfd fd{};
        {
            State& s = Global();
            std::lock_guard<std::mutex> guard(s.lock);
            auto it = s.watches.find(id);
            if (it == s.watches.end())
                return;
            fd = pollfd{it->second.fd, it->second.events, 0};
            callback = it->second.onReady;
        }
        if (::poll(&fd, 1, 0) > 0 && fd.revents)
            (*callback)(fd.revents);
    }

    std::weak_ptr<Queue> queue_;
    QSocketNotifier wake_;
    QTimer timer_;
    std::map<int, Notifiers> watches_;
};

namespace {

// Objects deleted with deleteLater go when no Qt loop is running.
void DeleteDeferred()
{
    if (QThread::currentThread()->loopLevel() == 0)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs on the bridge's thread, now or (from another thread) soon.
template <typename F>
void OnBridgeThread(Queue& queue, F f)
{
    QtBridge* bridge = queue.bridge;
    if (!bridge)
        return;
    if (QThread::currentThread() == bridge->thread())
        f(bridge);
    else
        QMetaObject::invokeMethod(bridge, [bridge, f] { f(bridge); }, Qt::QueuedConnection);
}

// Qt's events, processed for GetMessage/PeekMessage: the queue's own input is
// left to them, unless a Qt loop started inside runs the thread meanwhile.
void ProcessQtEvents(Queue& queue, QEventLoop::ProcessEventsFlags flags)
{
    const int outerLevel = queue.waitLoopLevel;
    queue.waitLoopLevel = QThread::currentThread()->loopLevel();
    ++queue.waitDepth;
    QCoreApplication::processEvents(flags);
    --queue.waitDepth;
    queue.waitLoopLevel = outerLevel;
    DeleteDeferred();
}

}  // namespace

bool OnQtThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void AttachQtBridge(const std::shared_ptr<Queue>& queue)
{
    if (!QCoreApplication::instance())
        return;
    queue->bridge = new QtBridge(queue);  // lives as long as the thread
}

void QtWait(Queue& queue, int timeoutMs)
{
    if (!queue.bridge)
        return WaitPlain(queue, timeoutMs, true);
    queue.bridge.load()->ArmTimer(timeoutMs);
    ProcessQtEvents(queue, QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void QtPoll(Queue& queue)
{
    if (!queue.bridge)
        return WaitPlain(queue, 0, true);
    ProcessQtEvents(queue, QEventLoop::AllEvents);
}

void QtTimersChanged(Queue& queue)
{
    if (queue.bridge)
        queue.bridge.load()->ArmTimer(NextTimerWait(queue));
}

void QtWatchAdded(Queue& queue, int watchId, int fd, short events)
{
    OnBridgeThread(queue, [=](QtBridge* b) { b->AddWatch(watchId, fd, events); });
}

void QtWatchChanged(Queue& queue, int watchId, short events)
{
    OnBridgeThread(queue, [=](QtBridge* b) { b->ChangeWatch(watchId, events); });
}

void QtWatchRemoved(Queue& queue, int watchId)
{
    OnBridgeThread(queue, [=](QtBridge* b) { b->RemoveWatch(watchId); });
}

}  // namespace platform::detail
