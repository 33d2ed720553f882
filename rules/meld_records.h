// The two records every seat keeps per shown meld. Both go to clients inside
// the state records, so they are plain 32-bit words with a fixed size.
#pragma once
#include <cstdint>

// One shown meld. A three-card meld has -1 in its fourth place.
struct MeldRecord {
    std::int32_t cards[4] = {-1, -1, -1, -1};
    std::int32_t fromSeat = -1;  // seat the completing card came from; -1 none
    std::int32_t type = 0;       // one bit: 1, 2, 16, 64, 128, 256, 512 or 1024
    std::int32_t huXi = 0;       // left 0: a meld's hu-xi lives in its MeldKindRecord
};
static_assert(sizeof(MeldRecord) == 28);

// Empties a record for reuse: no cards, no source, no type, no hu-xi.
inline void ClearMeldRecord(MeldRecord& record)
{
    record = MeldRecord{};
}

// The kind summary of one meld; a seat has room for kMeldKindSlots of them.
struct MeldKindRecord {
    std::int32_t kinds[4] = {0, 0, 0, 0};  // 0 for an empty place
    std::int32_t huXi = 0;
    std::int32_t type = 0;
};
static_assert(sizeof(MeldKindRecord) == 24);

constexpr int kMeldKindSlots = 7;
