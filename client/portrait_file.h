// A user's portrait picture from the platform's portrait folder ("<p>_0.bmp").
#pragma once
#include "platform/gui/gdi_types.h"

// The picture of portrait number p as a new bitmap (the caller deletes it),
// or null when there is no such file or it does not load.
HBITMAP LoadPortraitFile(int portrait);
