// Helpers of the message-queue tests: a thread that owns a window and runs
// a GetMessage loop, and running a body on the main (Qt) thread or a plain one.
#pragma once
#include <atomic>
#include <functional>

#include "platform/base/sync.h"
#include "platform/core/message_queue.h"

namespace queue_test {

class LoopThread {
public:
    explicit LoopThread(platform::WindowProc proc)
    {
        HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        thread_ = platform::StartThread(
            [this, ready, proc = std::move(proc)] {
                hwnd_ = platform::CreateWindowHandle(proc);
                SetEvent(ready);
                MSG msg;
                while (GetMessage(&msg, nullptr, 0, 0) > 0)
                    DispatchMessage(&msg);
            },
            &threadId_);
        WaitForSingleObject(ready, INFINITE);
        CloseHandle(ready);
    }
    ~LoopThread()
    {
        Stop();
        CloseHandle(thread_);
    }
    void Stop()
    {
        PostThreadMessage(threadId_, WM_QUIT, 0, 0);
        WaitForSingleObject(thread_, INFINITE);
    }
    HWND hwnd() const { return hwnd_; }
    DWORD threadId() const { return threadId_; }
    HANDLE handle() const { return thread_; }

private:
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    HWND hwnd_ = nullptr;
};

// Runs body on this (the Qt main) thread or on a thread without Qt.
inline void RunOn(bool plainThread, const std::function<void()>& body)
{
    if (!plainThread) {
        body();
        return;
    }
    HANDLE thread = platform::StartThread(body, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

}  // namespace queue_test
