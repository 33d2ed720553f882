// Card ids and the cells of the card pictures. The 20 faces lie side by
// side in one strip, 32 x 126 pixels each; the back is one cell of its own.
// Every id that comes from the server or from another seat is checked here
// before it indexes a strip or a kind vector.
#pragma once
#include <cstdint>

#include "engine/runtime/image_ref.h"

constexpr int32_t kCardWidth = 32;
constexpr int32_t kCardHeight = 126;
constexpr int kCardCount = 80;
constexpr int kKindCount = 20;       // kinds 1..10 small, 11..20 big
constexpr int kKindVectorSize = 21;  // entry 0 holds nothing

inline bool IsCardId(int card) { return card >= 0 && card < kCardCount; }
inline bool IsCardKind(int kind) { return kind >= 1 && kind <= kKindCount; }

// The kind 1..20 of a card id, through the rules' card callbacks; 0 for an
// id outside 0..79 (the empty place -1 among them).
int CardKindOf(int card);

// The face strip's x of a kind 1..20, and of a card id 0..79.
inline int32_t KindCellX(int kind) { return (kind - 1) * kCardWidth; }
inline int32_t FaceCellX(int card) { return (card % 10 + (card / 40) * 10) * kCardWidth; }

// The cell of a card's face: the back picture at x 0 for an id outside 0..79.
ImageRef FaceCell(uint32_t facePicture, uint32_t backPicture, int card);
// The cell of a kind's face: the back picture at x 0 for a kind outside 1..20.
ImageRef KindCell(uint32_t facePicture, uint32_t backPicture, int kind);
