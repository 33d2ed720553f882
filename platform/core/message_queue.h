// Threads with message queues, window handles, posted and sent messages,
// timers and descriptor watches, with the Windows semantics the program's
// socket engine, communication thread and frame windows rely on.
//
// A thread gets a queue when it first calls a queue function or creates a
// window (or calls platform::EnsureMessageQueue); the queue goes when the
// thread ends. Retrieval order: messages sent from other threads, then posted
// messages in FIFO order, then WM_TIMER (at most one pending per timer, made
// only when nothing posted waits).
//
// On a thread with a Qt event dispatcher (the main thread), GetMessage and
// PeekMessage also process Qt's events while they wait; and when such a
// thread runs a Qt event loop instead (a modal Qt dialog), its queued
// messages, timers and watches are dispatched from there.
#pragma once
#include <functional>
#include <vector>

#include "platform/base/win_types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_BLOCK = 0x0001;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;
constexpr DWORD QS_ALLINPUT = 0x04FF;

namespace platform {

using WindowProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// Registers a window owned by the calling thread. Handles are never reused
// during the process, so a dead handle is recognised as such.
HWND CreateWindowHandle(WindowProc proc);

// A hidden message-only window (what the socket engine and the
// communication thread receive their notifications on).
HWND CreateMessageWindow(WindowProc proc);

// Replaces the procedure of a window (the windowing layer installs its own
// after creation). Returns false when the window is gone.
bool SetWindowHandleProc(HWND hwnd, WindowProc proc);

// Makes sure the calling thread has a message queue.
void EnsureMessageQueue();

// Descriptor readiness (poll events) for the calling thread: onReady runs on
// that thread, inside its GetMessage/PeekMessage, whenever poll() reports any
// of pollEvents (POLLHUP/POLLERR are always reported). Returns a watch id > 0.
int WatchDescriptor(int fd, short pollEvents, std::function<void(short revents)> onReady);
void ChangeWatch(int watchId, short pollEvents);
void RemoveWatch(int watchId);

// Until released, the calling thread handles only the messages other threads
// send to the accepted windows; the rest stay queued, their senders waiting
// (a blocked wait that keeps one window alive, as if the thread were blocked).
void HoldSentMessagesExcept(std::vector<HWND> accepted);
void ReleaseSentMessages();

// Dispatches everything due on the calling thread now, without waiting;
// returns how many messages were dispatched (tests).
int PumpMessages();

}  // namespace platform

BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

// FALSE when the window is gone or its destruction has begun (the sender then
// frees what it attached); what was posted before that is dropped with it.
// A null hwnd posts a thread message to the calling thread.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// FALSE when the thread has no queue.
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

// Same thread: calls the procedure. Other thread: waits until the owner has
// handled it and returns the handler's result, handling messages sent to the
// caller's own windows meanwhile. 0 when the window is gone.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// FALSE on time-out (which follows GetTickCount) or when the window is gone.
BOOL SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                        DWORD_PTR* result);

// 0 on WM_QUIT, -1 on error (filter window not valid), otherwise nonzero.
BOOL GetMessage(MSG* msg, HWND filter, UINT filterMin, UINT filterMax);
BOOL PeekMessage(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, UINT removeFlags);
LRESULT DispatchMessage(const MSG* msg);
BOOL TranslateMessage(const MSG* msg);
void PostQuitMessage(int exitCode);

// Waits for the objects or for input on the calling thread's queue (a posted
// or sent message, a quit, a due timer, a ready descriptor watch), whichever
// comes first: WAIT_OBJECT_0 + i, WAIT_OBJECT_0 + count for input,
// WAIT_TIMEOUT or WAIT_FAILED. The wake mask is taken as QS_ALLINPUT.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD unusedWakeMask);

// One timer per (window, id); setting it again restarts it. A null window
// makes a thread timer with a fresh id (returned). Due times follow
// GetTickCount, so under the manual clock timers fire only when it moves.
// Periods below 10 ms count as 10 ms, as on Windows. Only the window's
// owner thread sets or kills its timers.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, void* unusedTimerProc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
