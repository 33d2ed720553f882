/*
 * Builds the picture's path from the portrait folder and number, and loads it if present.
 */
#include "client/portrait_file.h"

#include <cstdio>
#include <string>

#include "brx/utilities.h"
#include "framework/game_app.h"
#include "platform/gui/resources.h"

HBITMAP LoadPortraitFile(int portrait)
{
    CGameApp* app = GetGameApp();
    if (!app)
        return nullptr;
    char name[32];
    std::snprintf(name, sizeof name, "%d_0.bmp", portrait);
    const std::string file = app->GetPortraitDir() + name;
    if (!PathExists(file.c_str(), 0))
        return nullptr;
    // Zero for both sizes, without LR_DEFAULTSIZE, keeps the picture's own size.
    return static_cast<HBITMAP>(LoadImage(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}
