// What the engine asks of the window system beyond drawing.
#pragma once

// Message box "<operation> 由于以下错误而失败: <system text>" for the
// calling thread's last error (errno), caption "错误", error icon, no owner.
void ShowSystemError(const char* operation);

// Whether the current user-interface thread's main window is visible; the
// engine skips rendering while it is not.
bool IsMainWindowVisible();
