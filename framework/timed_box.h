// The framework's timed prompts as the application's services show them:
// a modal box that answers by itself when its countdown ends, and a
// modeless notice whose closing also closes the main window.
#pragma once
#include <string>

#include "platform/base/win_types.h"

struct TimedBoxOptions {
    std::string text;
    std::string okCaption;
    std::string cancelCaption;
    std::string link;  // the notice's web address (link notices only)
    int signedLink = 0;
    int seconds = 10;
    UINT style = 0;
    int extraHeight = 0;
    int extraWidth = 0;
    int singleButton = 0;
    int focusOk = 0;
};

// IDOK or IDCANCEL; *secondsLeft gets the countdown's rest.
int RunTimedBox(const TimedBoxOptions& options, int* secondsLeft);
void ShowTimedNoticeBox(const TimedBoxOptions& options);
