/*
 * Decides whether an offered card completes a chi and whether all cards of one kind can be laid
 * down in chis. The entry points turn the card into a face through the installed card callbacks,
 * so these must be in place first, and work on a 21-entry copy of the caller's counts. The
 * combinations containing that face's kind are then tried in a fixed order, with removals undone
 * on a dead end. CanChiAllOfKind alone writes its copy back, and just on success.
 */
#include "rules/chi_functions.h"

#include <algorithm>
#include <array>

#include "rules/cards.h"

namespace {

constexpr int kChiKinds = kHighestKind + 1;  // the entries a caller's vector must hold
using ChiCounts = std::array<int, kChiKinds>;

struct KindPart {
    int kind;
    int count;
};

// One combination: up to three kinds with how many cards of each it takes.
struct Combination {
    KindPart parts[3];
    int partCount;
};

struct Face {
    int kind;   // 1..20
    int shape;  // 0 small, 1 big
    int value;  // 1..10
};

// The face of a card from the installed callbacks; false for anything that is
// not one of the 20 kinds (so no index ever leaves 0..20).
bool FaceOf(int card, Face* face)
{
    if (card < 0)
        return false;
    const int shape = CardShapeCallback(card, 0);
    const int value = CardValueCallback(card, 0);
    if ((shape != 0 && shape != 1) || value < 1 || value > 10)
        return false;
    *face = {shape * 10 + value, shape, value};
    return true;
}

// The chi combinations that contain the face, in the order they are tried.
int CombinationsOf(const Face& f, Combination* out)
{
    // At most six combinations come out (value 7: the 2-7-10 set, two mixed sets and three runs),
    // which fits the callers' arrays of 8.
    int n = 0;
    if (f.value == 2 || f.value == 7 || f.value == 10)
        out[n++] = {{{f.shape * 10 + 2, 1}, {f.shape * 10 + 7, 1}, {f.shape * 10 + 10, 1}}, 3};
    out[n++] = {{{f.value, 1}, {f.value + 10, 2}, {0, 0}}, 2};
    out[n++] = {{{f.value, 2}, {f.value + 10, 1}, {0, 0}}, 2};
    // Runs stay within one shape: first kind of each run, as offsets from K.
    static constexpr int kRunStarts[10][3] = {
        {0, 99, 99}, {-1, 0, 99}, {-2, -1, 0}, {-2, -1, 0}, {-2, -1, 0},
        {-2, -1, 0}, {-2, -1, 0}, {-2, -1, 0}, {-1, -2, 99}, {-2, 99, 99},
    };
    // The entry 99 ends a row early. For kind 19 the offsets -1 and -2 give 18-19-20 first, then
    // 17-18-19.
    for (int start : kRunStarts[f.value - 1]) {
        if (start == 99)
            break;
        const int first = f.kind + start;
        out[n++] = {{{first, 1}, {first + 1, 1}, {first + 2, 1}}, 3};
    }
    return n;
}

bool Holds(const ChiCounts& c, const Combination& combo)
{
    for (int i = 0; i < combo.partCount; ++i)
        if (c[combo.parts[i].kind] < combo.parts[i].count)
            return false;
    return true;
}

void Apply(ChiCounts& c, const Combination& combo, int sign)
{
    for (int i = 0; i < combo.partCount; ++i)
        c[combo.parts[i].kind] -= sign * combo.parts[i].count;
}

// Each combination takes at least one card of the kind, so the count falls at each level and the
// recursion ends. With two of kind 3 and two of kind 13, one 3 with both 13s strands the other 3;
// that is undone, and two 3s with one 13 succeed. The counts stay reduced on success and are
// restored on failure.
bool AllOfKind(const Face& f, ChiCounts& c)
{
    if (c[f.kind] == 0)
        return true;
    if (c[f.kind] < 0)
        return false;
    Combination combos[8];
    const int n = CombinationsOf(f, combos);
    for (int i = 0; i < n; ++i) {
        if (!Holds(c, combos[i]))
            continue;
        Apply(c, combos[i], 1);
        if (AllOfKind(f, c))
            return true;
        Apply(c, combos[i], -1);
    }
    return false;
}

ChiCounts CopyCounts(const int* counts)
{
    ChiCounts c{};
    std::copy(counts, counts + kChiKinds, c.begin());
    return c;
}

bool AnyChi(const Face& f, const ChiCounts& c)
{
    Combination combos[8];
    const int n = CombinationsOf(f, combos);
    for (int i = 0; i < n; ++i)
        if (Holds(c, combos[i]))
            return true;
    return false;
}

}  // namespace

int CanChiWithCounts(int offeredCard, const int* counts)
{
    Face f;
    if (!FaceOf(offeredCard, &f))
        return 0;
    ChiCounts c = CopyCounts(counts);
    ++c[f.kind];
    return AnyChi(f, c) ? 1 : 0;
}

int CanFormChi(int offeredCard, const int* handCards, int count)
{
    int vector[kCountVectorSize] = {};
    CountCardKinds(handCards, count, vector, 0);
    return CanChiWithCounts(offeredCard, vector);
}

// Stricter than CanChiWithCounts: offering kind 3 to a hand of 3, 4 and 5 finds the run 3-4-5, but
// the second 3 is left over, so the result is 0.
int CanChiWithCard(int offeredCard, const int* counts)
{
    Face f;
    if (!FaceOf(offeredCard, &f))
        return 0;
    ChiCounts c = CopyCounts(counts);
    ++c[f.kind];
    Combination combos[8];
    const int n = CombinationsOf(f, combos);
    for (int i = 0; i < n; ++i) {
        if (!Holds(c, combos[i]))
            continue;
        ChiCounts rest = c;
        Apply(rest, combos[i], 1);
        if (AllOfKind(f, rest))
            return 1;
    }
    return 0;
}

int CanChiAllOfKind(int card, int* counts)
{
    Face f;
    if (!FaceOf(card, &f))
        return 0;
    ChiCounts c = CopyCounts(counts);
    if (!AllOfKind(f, c))
        return 0;
    std::copy(c.begin(), c.end(), counts);
    return 1;
}
