// The executable's resources (icons, bitmaps, cursors, waves, menu templates
// and other raw blocks) registered from C++ tables, keyed by type and id or
// name; types and names compare without regard to case. Dialog templates are
// registered in dialog.h.
#pragma once
#include <string>
#include <vector>

#include "platform/gui/gdi_types.h"

// Standard resource types (integer types as MAKEINTRESOURCE values).
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
// A toolbar: the command of each button, pictured by the bitmap of the same id.
#define RT_TOOLBAR MAKEINTRESOURCE(241)

struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;

namespace platform {

// bytes: the file image of the resource (".ico"/".png" for icons, ".bmp" or
// ".png" for bitmaps, ".wav" for waves, the menu template bytes for menus).
// Registering again under the same key replaces the block.
void RegisterResource(const char* type, UINT id, std::vector<unsigned char> bytes);
void RegisterResource(const char* type, const char* name, std::vector<unsigned char> bytes);
// Null when nothing is registered under the key.
const std::vector<unsigned char>* FindResourceBytes(const char* type, const char* nameOrId);
void ClearResources();

// The bytes of a toolbar resource as the resource compiler writes them:
// version 1, button width and height, the button count, then each button's
// command (0 for a separator), all 16-bit words.
std::vector<unsigned char> BuildToolbarResource(int width, int height, const std::vector<UINT>& commands);

}  // namespace platform

// The module handle of the executable (resources are looked up there).
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
HINSTANCE AfxFindResourceHandle(const char* name, const char* type);

HRSRC FindResource(HMODULE module, const char* name, const char* type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
void* LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);

HICON LoadIcon(HINSTANCE instance, const char* name);
HBITMAP LoadBitmap(HINSTANCE instance, const char* name);
// IMAGE_BITMAP, IMAGE_ICON or IMAGE_CURSOR from a resource or, with
// LR_LOADFROMFILE, from a file (Windows paths are mapped); null on failure.
HANDLE LoadImage(HINSTANCE instance, const char* name, UINT type, int cx, int cy, UINT flags);
