// Every picture of the skin: the packages the table loads by name, in its
// loading order, and the pictures its folder scan finds and looks up by name.
#pragma once
#include <QStringList>
#include <vector>

#include "tools/artgen/picture.h"

namespace artgen {

// The 48 package files loaded by name, in order.
const QStringList& NamedPackages();
// The further package files of the folder, found by the folder scan.
const QStringList& ScannedPackages();

// All pictures, the named packages first and in their order.
std::vector<Picture> PaintAllPictures();

}  // namespace artgen
