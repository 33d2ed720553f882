/*
 * Answers yes-or-no chances from one shared generator that can be reseeded.
 */
#include "engine/foundation/random_chance.h"

#include <random>

#include "platform/base/clock.h"

namespace {

std::mt19937& Generator()
{
    static std::mt19937 generator(std::random_device{}() ^ GetTickCount());
    return generator;
}

}  // namespace

void SeedRandomChance(unsigned seed) { Generator().seed(seed); }

int RandomChance(int n, int k)
{
    // This test comes first, so n = 1 with k = 0 gives 0, not 1.
    if (n <= 0 || k >= n - 1)
        return 0;
    if (k <= 0)
        return 1;
    std::uniform_int_distribution<int> draw(0, n - 1);
    return draw(Generator()) >= k ? 1 : 0;
}
