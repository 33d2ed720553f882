// window_peer MODE [ARGS]: a process with one window, for the tests of
// window messages between processes. It prints its window's handle (or the
// result of its mode) on a line of its own, then:
//   answer         runs a message loop: sends of kAdd return w + l, posts of
//                  kNote print "note w l", copy-data records return their
//                  hash, kCallBack sends kAdd(7, 1) to the window in wParam
//                  and returns that result + 100, kQuit ends it
//   silent         never looks at its messages (until killed)
//   exit           ends at once
//   late           makes a window first and then asks to share: prints 0
//   send HANDLE    sends kAdd(2, 3), posts kNote(4, 5), sends a copy-data
//                  record naming HANDLE as its sender, and prints the results
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/core/message_queue.h"
#include "platform/core/window_channel.h"
#include "tests/support/window_peer/window_peer_messages.h"

namespace {

HWND g_window = nullptr;

LRESULT Answer(HWND, UINT message, WPARAM w, LPARAM l)
{
    switch (message) {
    case peer::kAdd:
        return static_cast<LRESULT>(w) + l;
    case peer::kNote:
        std::printf("note %lu %ld\n", static_cast<unsigned long>(w), static_cast<long>(l));
        std::fflush(stdout);
        return 0;
    case peer::kCallBack: {
        DWORD_PTR result = 0;
        if (!SendMessageTimeout(reinterpret_cast<HWND>(w), peer::kAdd, 7, 1, SMTO_NORMAL, 5000, &result))
            return -1;
        return static_cast<LRESULT>(result) + 100;
    }
    case peer::kQuit:
        PostQuitMessage(0);
        return 0;
    case WM_COPYDATA: {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(l);
        return static_cast<LRESULT>(peer::Hash(copy->dwData, copy->lpData, copy->cbData));
    }
    default:
        return 0;
    }
}

void PrintHandle() { std::printf("%lu\n", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(g_window))); }

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (mode == "late") {
        g_window = platform::CreateWindowHandle(Answer);
        std::printf("%d\n", platform::ShareWindowsWithOtherProcesses() ? 1 : 0);
        return 0;
    }
    if (!platform::ShareWindowsWithOtherProcesses()) {
        std::printf("0\n");
        return 1;
    }
    g_window = platform::CreateWindowHandle(Answer);
    for (UINT m : {peer::kAdd, peer::kNote, peer::kCallBack, peer::kQuit, WM_COPYDATA})
        ChangeWindowMessageFilterEx(g_window, m, MSGFLT_ALLOW, nullptr);
    PrintHandle();
    if (mode == "exit")
        return 0;
    if (mode == "silent") {
        for (;;)
            pause();
    }
    if (mode == "send" && argc > 2) {
        HWND target = reinterpret_cast<HWND>(std::strtoul(argv[2], nullptr, 10));
        DWORD_PTR sum = 0;
        const BOOL sent = SendMessageTimeout(target, peer::kAdd, 2, 3, SMTO_NORMAL, 5000, &sum);
        const BOOL posted = PostMessage(target, peer::kNote, 4, 5);
        char bytes[] = "record";
        COPYDATASTRUCT copy{9, sizeof bytes, bytes};
        DWORD_PTR hash = 0;
        const BOOL forged = SendMessageTimeout(target, WM_COPYDATA, reinterpret_cast<WPARAM>(target),
                                               reinterpret_cast<LPARAM>(&copy), SMTO_NORMAL, 5000, &hash);
        const BOOL own = SendMessageTimeout(target, WM_COPYDATA, reinterpret_cast<WPARAM>(g_window),
                                            reinterpret_cast<LPARAM>(&copy), SMTO_NORMAL, 5000, &hash);
        std::printf("sent %d %lu posted %d forged %d own %d %lu\n", sent, static_cast<unsigned long>(sum), posted,
                    forged, own, static_cast<unsigned long>(hash));
        return 0;
    }
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0)
        DispatchMessage(&msg);
    return 0;
}
