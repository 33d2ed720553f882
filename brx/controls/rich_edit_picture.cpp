/*
 * Hands a bitmap to a rich edit as a picture and uses up the handle whether or not that worked.
 */
#include "brx/controls/rich_edit_picture.h"

bool InsertBitmapObject(CRichEditCtrl* control, HBITMAP bitmap)
{
    if (!bitmap)
        return false;
    bool inserted = control && control->InsertPicture(bitmap);
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(bitmap)) == OBJ_BITMAP)
        DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
    return inserted;
}
