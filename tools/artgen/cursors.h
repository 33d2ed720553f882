// The six cursors of the table, painted in the palette of the skin.
#pragma once
#include <QString>
#include <vector>

#include "tools/artgen/ani_writer.h"

namespace artgen {

struct NamedCursor {
    QString file;    // ".ani" file in the skin folder
    QString shows;
    Cursor cursor;
};

std::vector<NamedCursor> PaintCursors();

}  // namespace artgen
