/*
 * Grows a heap block by moving its elements into a new one, so pointers into the old block are
 * invalid after success.
 */
#include "engine/foundation/grow_array.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

void* GrowArray(void* block, int elementSize, int* capacity, int extra)
{
    if (!capacity || elementSize <= 0 || *capacity < 0 || extra < 0)
        return nullptr;
    // Two int factors and a doubling still fit 64 bits, so the limit test sees the true size.
    // Capacity 8 becomes 11 with extra 3.
    std::int64_t count = extra != 0 ? std::int64_t{*capacity} + extra : std::int64_t{*capacity} * 2;
    std::int64_t bytes = count * elementSize;
    if (bytes > std::numeric_limits<int>::max())
        return nullptr;
    // calloc of 0 bytes may give null; keep one byte so that a result is a block.
    void* grown = std::calloc(bytes > 0 ? static_cast<std::size_t>(bytes) : 1, 1);
    if (!grown)
        return nullptr;
    if (block && *capacity > 0)
        std::memcpy(grown, block, static_cast<std::size_t>(*capacity) * static_cast<std::size_t>(elementSize));
    std::free(block);
    *capacity = static_cast<int>(count);
    return grown;
}
