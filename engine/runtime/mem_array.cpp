/*
 * Moves an array into a larger zero-filled managed block and reports the new capacity through the
 * caller's count.
 */
#include "engine/runtime/mem_array.h"

#include <climits>
#include <cstring>

#include "engine/foundation/resource_manager.h"

void* GrowMemArray(void* array, int elementSize, int* count, int extra)
{
    if (!count || elementSize <= 0 || *count < 0 || extra < 0)
        return nullptr;
    const long long old = *count;
    // A count of 10 grows to 15 with extra 5 and to 20 with extra 0; the wide type keeps the
    // doubling from overflowing before the limit check.
    long long capacity = extra ? old + extra : old * 2;
    if (capacity == 0)
        capacity = kMinMemArrayCapacity;
    const long long bytes = capacity * elementSize;
    if (bytes > INT_MAX)
        return nullptr;
    ResourceManager& resources = ResourceManager::Instance();
    void* block = resources.NewMemRes(int(bytes), nullptr);
    if (!block)
        return nullptr;
    std::memset(block, 0, std::size_t(bytes));
    if (old && array) {
        std::memcpy(block, array, std::size_t(old * elementSize));
        resources.FreeMemRes(array);
    }
    *count = int(capacity);
    return block;
}
