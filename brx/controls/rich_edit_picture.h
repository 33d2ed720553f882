// Pictures in a rich edit: a bitmap inserted as a picture at the selection.
#pragma once
#include "platform/gui/rich_edit.h"

// Inserts the bitmap as a picture at the control's selection and takes the
// bitmap over: it is deleted once the picture holds its own copy. Returns
// false (and still deletes a live bitmap) when nothing could be inserted,
// e.g. for a handle that is no longer a bitmap.
bool InsertBitmapObject(CRichEditCtrl* control, HBITMAP bitmap);
