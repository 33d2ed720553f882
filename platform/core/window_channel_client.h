// Internal: the sending side of window messages to another process
// (window_channel.h), which the message queue calls for handles that name
// another process's slot.
#pragma once
#include "platform/base/win_types.h"

namespace platform::detail {

// A handle whose process has gone (or whose slot nobody holds) is no window.
BOOL RemoteIsWindow(HWND hwnd);
BOOL RemotePostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Waits as SendMessageTimeout does (timeoutMs by GetTickCount, INFINITE for
// none), handling what is sent to the caller's own windows meanwhile.
BOOL RemoteSendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs, LRESULT* result);

}  // namespace platform::detail
