/*
 * Shows the text of the last failed system call in a message box and tells whether the main window
 * is visible.
 */
#include "engine/foundation/engine_system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/gui/app.h"
#include "platform/gui/message_box.h"
#include "platform/gui/wnd.h"

void ShowSystemError(const char* operation)
{
    // Read before anything else, since later library calls may change errno.
    int error = errno;
    char text[400];
    std::snprintf(text, sizeof text, "%s 由于以下错误而失败: %s", operation ? operation : "", std::strerror(error));
    MessageBox(nullptr, text, "错误", MB_OK | MB_ICONERROR);
}

bool IsMainWindowVisible()
{
    CWnd* main = AfxGetMainWnd();
    return main && main->IsWindowVisible();
}
