// Message boxes. A test (or a headless run) installs a hook that answers them;
// without one a modal dialog with the text and the buttons of the type shows.
#pragma once
#include <functional>

#include "platform/gui/window_types.h"

class CWnd;

int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

namespace platform {

// The hook gets the text, the caption and the type; it returns the answer
// (IDOK, IDCANCEL, IDYES, ...). Returns the hook it replaced.
using MessageBoxHook = std::function<int(const char* text, const char* caption, UINT type)>;
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// For the program's own prompt windows that stand for message boxes: the
// installed hook's answer to them, as MessageBox would give it. False (and
// *answer untouched) when no hook is installed and the prompt shows itself.
bool AnswerWithMessageBoxHook(const char* text, const char* caption, UINT type, int* answer);

// The caption of boxes shown without one (the application's title).
void SetMessageBoxCaption(const char* caption);

}  // namespace platform
