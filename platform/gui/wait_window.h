// A status-text window that stays visible and repaints while the
// user-interface thread blocks in a wait for a reply: the wait repaints that
// window (and runs the timers of it and its children, e.g. an animated bar)
// and handles no other message, timer or notification of the program, which
// all stay queued until the wait ends.
#pragma once
#include "platform/gui/wnd.h"

namespace platform {

// The window whose painting and own timers go on during waits (null: none).
void SetWaitStatusWindow(CWnd* window);
CWnd* GetWaitStatusWindow();

// WaitForMultipleObjects (waitAll FALSE) with the status window kept alive:
// it is repainted when invalid, and its timers fire, about every 50 ms (on
// the manual clock: whenever a test moves it).
DWORD WaitRepaintingStatus(DWORD count, const HANDLE* handles, DWORD milliseconds);

// One round of that upkeep (tests, and callers that wait by themselves).
void ServiceWaitStatusWindow();

}  // namespace platform
