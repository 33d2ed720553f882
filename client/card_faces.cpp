/*
 * Turns card ids and kinds into picture cells, checking each one before it picks a place in the
 * strip.
 */
#include "client/card_faces.h"

#include "rules/cards.h"

int CardKindOf(int card)
{
    if (!IsCardId(card))
        return 0;
    const int kind = CardKindIndex(card, 0);
    return IsCardKind(kind) ? kind : 0;
}

ImageRef FaceCell(uint32_t facePicture, uint32_t backPicture, int card)
{
    if (!IsCardId(card))
        return ImageRef{backPicture, 0, 0, kCardWidth, kCardHeight, 0};
    // Card 57 gives column 7 + 1 * 10 = 17, so x is 17 * 32 = 544.
    return ImageRef{facePicture, FaceCellX(card), 0, kCardWidth, kCardHeight, 0};
}

ImageRef KindCell(uint32_t facePicture, uint32_t backPicture, int kind)
{
    if (!IsCardKind(kind))
        return ImageRef{backPicture, 0, 0, kCardWidth, kCardHeight, 0};
    return ImageRef{facePicture, KindCellX(kind), 0, kCardWidth, kCardHeight, 0};
}
