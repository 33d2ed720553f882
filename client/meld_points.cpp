/*
 * Works out a meld's hu-xi by turning its card ids into kinds, sorting them high to low and then
 * choosing by meld type.
 */
#include "client/meld_points.h"

#include <utility>

#include "client/card_faces.h"
#include "client/seat_entity.h"

int32_t MeldHuXi(int32_t type, const int32_t cards[4], bool ownSide)
{
    int kinds[4] = {};
    int n = 0;
    // Kind 0 means no card; such entries are skipped and the rest moved together, so n counts real
    // cards.
    for (int i = 0; i < 4; ++i)
        if (const int kind = CardKindOf(cards[i]))
            kinds[n++] = kind;
    if (n == 0)
        return 0;
    // Sorted so that each run needs only one pattern: kinds 2, 10, 7 become 10, 7, 2 and score 3.
    for (int i = 1; i < n; ++i)  // high to low
        for (int j = i; j > 0 && kinds[j - 1] < kinds[j]; --j)
            std::swap(kinds[j - 1], kinds[j]);
    // The highest kind decides, so one kind above 10 makes the meld count as large.
    const bool small = kinds[0] <= 10;
    const auto run = [&](int a, int b, int c) { return n == 3 && kinds[0] == a && kinds[1] == b && kinds[2] == c; };
    switch (type) {
    case kMeldRun:
        if (run(10, 7, 2) || run(3, 2, 1))
            return 3;
        if (run(20, 17, 12) || run(13, 12, 11))
            return 6;
        return 0;
    case kMeldPeng: return small ? 1 : 3;
    case kMeldSao: return small ? 3 : 6;
    case kMeldSaoChuan: return small ? 9 : 12;
    case kMeldSaoChuanOnMeld: return 6;
    case kMeldFourOnPeng: return small ? 5 : 6;
    case kMeldKaiDuo: return small ? 6 : 9;
    case kMeldFourOnSao:
        if (ownSide)
            return 3;
        return small ? 6 : 9;
    default: return 0;
    }
}
