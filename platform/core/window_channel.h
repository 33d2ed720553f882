// Window messages between processes of the same user: IsWindow,
// PostMessage, SendMessage(Timeout) and WM_COPYDATA to a window of another
// process, handled there on the thread that owns the window, as if it came
// from one of its own threads.
//
// A process that shares its windows owns a slot (1..1023) in a folder only
// the user can enter, and listens on that slot's Unix domain socket (mode
// 0600); every window handle it makes carries the slot, so the handle names
// the socket to reach it by. A process that does not share (slot 0) can
// still reach the windows of those that do. The peer's user is checked from
// its socket credentials on both sides. See platform/gui/README.md for the
// handle's layout.
//
// What crosses: the message and its two words as numbers; for WM_COPYDATA
// (send only) the record's kind and bytes, at most kMaxCopyDataBytes, which
// the receiver sees in its own COPYDATASTRUCT while it handles the message.
// A window takes nothing from another process until it allows the message
// (ChangeWindowMessageFilterEx); only WM_NULL, WM_CLOSE, WM_COPYDATA and
// messages from WM_USER on can be allowed, since nothing else's words are
// plain values.
#pragma once
#include <string>

#include "platform/base/win_types.h"

constexpr DWORD MSGFLT_RESET = 0;
constexpr DWORD MSGFLT_ALLOW = 1;
constexpr DWORD MSGFLT_DISALLOW = 2;

// Allows (or disallows again) a message from other processes to the window,
// which must be one of this process's. FALSE for a message that cannot be
// allowed or a window that is not ours.
BOOL ChangeWindowMessageFilterEx(HWND hwnd, UINT message, DWORD action, void* unusedChangeFilterStruct);

namespace platform {

constexpr DWORD kMaxCopyDataBytes = 1u << 20;

// Makes this process's windows reachable from other processes. It must come
// before the process makes its first window (a handle's slot never
// changes); false when windows exist already, when the folder is unsafe or
// no slot is free. Calling it again after success returns true.
bool ShareWindowsWithOtherProcesses();
bool SharesWindows();

// The folder of the slots and sockets: $XDG_RUNTIME_DIR/wndmsg when that is
// the user's own, else /tmp/wndmsg-<uid>.
std::string WindowChannelFolder();

}  // namespace platform
