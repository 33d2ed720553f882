// The skin library: the look of the program's windows comes from a skin
// folder, named by the path of its "skin.ini". It hands out the skin's
// bitmaps by name ("BitmapResource" keys of the skin.ini, file names relative
// to the skin folder) and repaints the windows attached to it when the skin
// changes. No call fails a caller: without a skin, or for a name the skin
// does not carry or a file it lacks, a bitmap is null and windows keep their
// own look. User-interface thread only.
#pragma once
#include <string>

#include "platform/gui/window_types.h"

// Takes the skin whose skin.ini is the path (a Windows path); the mode is
// accepted for the callers' sake and changes nothing. Bitmaps handed out for
// an earlier skin are freed.
void SkinLoad(const char* skinIni, int mode);
// The same for a skin chosen while the program runs; attached windows repaint.
void SkinChange(const char* skinIni, int mode);
// Drops the skin and frees its bitmaps.
void SkinUnload();
// The window and its children take the skin (they repaint at a change).
void SkinAttachWindow(HWND window, int flags);
// Told before a skinned window is hidden; nothing the program relies on.
void SkinBeforeHideWindow(HWND window);

// The skin's bitmap of that name, or null. The library owns it: callers
// select it into a device context and never free it; it stays valid until
// the next load, change or unload.
HBITMAP skinppGetBitmapRes(const char* name);
// The dialog paints its own background (nonzero) or leaves it to the skin.
void skinppSetDialogEraseBkgnd(HWND dialog, int ownBackground);

namespace platform {

// Inspection (tests).
std::string SkinCurrentIni();
bool SkinIsAttached(HWND window);
bool SkinDialogPaintsOwnBackground(HWND dialog);

}  // namespace platform
