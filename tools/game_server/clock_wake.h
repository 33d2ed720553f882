// Wakes a waiting server thread whenever the manual clock moves, so that
// time-outs measured on it are seen at once. A step that races with the
// owner going away finds the signal disarmed instead of a closed descriptor.
#pragma once
#include <memory>
#include <mutex>

namespace gameserver {

class ClockWake {
public:
    // eventFd: the descriptor the thread polls; it stays the owner's.
    explicit ClockWake(int eventFd);
    ~ClockWake();
    ClockWake(const ClockWake&) = delete;
    ClockWake& operator=(const ClockWake&) = delete;

private:
    struct Signal {
        std::mutex lock;
        int fd = -1;
    };
    std::shared_ptr<Signal> signal_;
    int listener_ = 0;
};

}  // namespace gameserver
