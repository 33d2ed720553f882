// Until the countdown dialogs stand, the prompts go through the platform's
// message box (which tests answer), with the same answers and effects.
#include "framework/timed_box.h"

#include "platform/gui/app.h"
#include "platform/gui/message_box.h"
#include "platform/gui/window_types.h"

namespace {

int Ask(const TimedBoxOptions& options)
{
    const bool cancel = !options.singleButton && (options.style & 0xF) == MB_OKCANCEL;
    CWnd* main = AfxGetMainWnd();
    const int answer = ::MessageBox(main ? main->m_hWnd : nullptr, options.text.c_str(), nullptr,
                                    (options.style & ~0xFu) | (cancel ? MB_OKCANCEL : MB_OK));
    return answer == IDOK ? IDOK : IDCANCEL;
}

}  // namespace

int RunTimedBox(const TimedBoxOptions& options, int* secondsLeft)
{
    const int answer = Ask(options);
    if (secondsLeft)
        *secondsLeft = options.seconds;
    return answer;
}

void ShowTimedNoticeBox(const TimedBoxOptions& options)
{
    Ask(options);
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_CLOSE);
}
