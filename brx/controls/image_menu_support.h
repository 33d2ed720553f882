// What the image menu takes from the platform besides menus and DCs: menu
// templates from the resources and the items' pictures in image lists.
#pragma once
#include <vector>

#include "brx/controls/image_menu.h"

// The bytes of an RT_MENU resource of the program; false when there is none.
bool FindMenuTemplate(const char* name, std::vector<BYTE>* bytes);

// Whether the toolbar resource toolbarId has a button for the command; its
// image index in the toolbar's bitmap (buttons counted without separators)
// goes to *index.
bool FindToolbarImage(UINT command, int toolbarId, int* index);
// Adds the images of bitmap resource id to the list, the button-face colour
// transparent; a 16-colour bitmap has its greys, black and white mapped to the
// system's button colours first. Whether an image was added.
bool AddImageFromResource(CImageList* images, int id);

// The picture of an item added with a toolbar id: the toolbar's image of the
// command in a private list of width x height. Leaves the item without a
// picture when the bitmap cannot be added.
void LoadToolbarPicture(ImageMenuItem* record, int width, int height);
// A private copy of picture `index` of `images` at the list's image size;
// index and source become 0.
void CopyItemPicture(ImageMenuItem* record, CImageList* images, int index);
// Picture `index` of a list as a new icon (null when there is none).
HICON CopyListIcon(CImageList* images, int index, SIZE* size);
void DestroyItemPictures(ImageMenuItem* record);

void DrawItemPicture(CDC* dc, const ImageMenuItem* record, int x, int y);
// The grey look of a disabled item's picture: a shadow-coloured silhouette
// with a highlight edge towards the bottom right, on `background`.
void DrawEmbossedPicture(CDC* dc, const ImageMenuItem* record, int x, int y, int width, int height,
                         COLORREF background);
