// Glue between device contexts and windows: a window's client surface and
// the paint cycle. Internal to the layer.
#pragma once
#include <QImage>
#include <QRegion>

#include "platform/gui/gdi_types.h"

namespace platform::gui {

// The client-area surface (ARGB32 premultiplied), null for a dead window or
// one without a widget.
QImage* WindowSurface(HWND hwnd);
// Drawing changed this part of the surface: show it.
void SurfaceDrawn(HWND hwnd, const QRect& area);
// BeginPaint: takes the update region (and whether it asked for an erase,
// which BeginPaint then sends as WM_ERASEBKGND), validating the window.
QRegion TakeUpdateRegion(HWND hwnd, bool* erase);

}  // namespace platform::gui
