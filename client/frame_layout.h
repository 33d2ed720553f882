// The sizes of the main frame's panes and where the operation bar puts its
// buttons, as plain arithmetic.
#pragma once
#include <array>

#include "platform/gui/geometry.h"

constexpr int kOperateBarHeight = 50;
constexpr int kAdvertPaneHeight = 160;

// The table pane's width: 13/18 of the screen and a margin that is larger on
// a small screen.
int TablePaneWidth(int screenWidth, int smallScreen);
// The player list's height in the right column.
int PlayerPaneHeight(int smallScreen);

// Four buttons of width x height in a pane of paneWidth x paneHeight: five
// equal gaps (truncated, negative when the pane is too narrow) and centred
// vertically.
std::array<CRect, 4> OperateButtonRects(int paneWidth, int paneHeight, int width, int height);
