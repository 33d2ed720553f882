// The application's timed prompts as the framework's countdown boxes. Where
// message boxes are answered by a hook (headless runs), the hook answers
// these too, with the same answers and effects.
#include "framework/timed_box.h"

#include "framework/game_app.h"
#include "framework/link_msg_dlg.h"
#include "framework/timed_msg_dlg.h"
#include "platform/gui/app.h"
#include "platform/gui/message_box.h"
#include "platform/gui/window_types.h"

namespace {

bool AnsweredByHook(const TimedBoxOptions& options, int* answer)
{
    const bool cancel = !options.singleButton && !TimedBoxStyleDisablesCancel(options.style);
    CGameApp* app = GetGameApp();
    const std::string caption = app ? app->GetGameName() : std::string();
    int result = 0;
    if (!platform::AnswerWithMessageBoxHook(options.text.c_str(), caption.c_str(),
                                            (options.style & ~0xFu) | (cancel ? MB_OKCANCEL : MB_OK), &result))
        return false;
    *answer = result == IDOK ? IDOK : IDCANCEL;
    return true;
}

template <class Box>
void Configure(Box& box, const TimedBoxOptions& options)
{
    box.SetOkCaption(options.okCaption.c_str());
    box.SetCancelCaption(options.cancelCaption.c_str());
    box.SetTextColor(0);
    box.SetText(options.text.c_str());
    box.SetSeconds(options.seconds);
    box.SetStyle(options.style);
    box.SetExtraHeight(options.extraHeight);
    box.SetExtraWidth(options.extraWidth);
    box.SetSingleButton(options.singleButton);
    box.SetFocusOk(options.focusOk);
}

}  // namespace

int RunTimedBox(const TimedBoxOptions& options, int* secondsLeft)
{
    int answer = IDCANCEL;
    if (AnsweredByHook(options, &answer)) {
        if (secondsLeft)
            *secondsLeft = options.seconds;
        return answer;
    }
    RegisterTimedBoxTemplate();
    CTimedMsgDlg box(kTimedBoxTemplate, AfxGetMainWnd());
    Configure(box, options);
    const INT_PTR result = box.DoModal();
    if (secondsLeft)
        *secondsLeft = box.GetCountdown();
    // A box that could not be shown answers as a refusal.
    return result == IDOK ? IDOK : IDCANCEL;
}

void ShowTimedNoticeBox(const TimedBoxOptions& options)
{
    CWnd* main = AfxGetMainWnd();
    int answer = 0;
    if (AnsweredByHook(options, &answer)) {
        if (main)
            main->PostMessage(WM_CLOSE);
        return;
    }
    RegisterTimedBoxTemplate();
    auto* box = new CLinkMsgDlg;
    Configure(*box, options);
    box->SetLink(options.link.c_str(), options.signedLink);
    if (!box->Create(kTimedBoxTemplate, main)) {
        // Never shown: the main window closes all the same, as after the box.
        delete box;
        if (main)
            main->PostMessage(WM_CLOSE);
        return;
    }
    box->ShowWindow(SW_SHOW);
}
