/*
 * Allocates zeroed blocks and keeps them on a singly linked chain that owns them. Init empties the
 * pool, sets the block size and makes the first block; NewBlock appends more, and FreeChain frees
 * from a given block to the end.
 */
#include "engine/foundation/block_pool.h"

#include <cstdlib>
#include <limits>

bool BlockPool::Init(int elementSize, int count)
{
    // Earlier blocks are gone even when Init then fails.
    FreeAll();
    blockCount = 0;
    // For 100 elements of 24 bytes this is 100 * 32 = 3200.
    std::int64_t size = std::int64_t{count} * (std::int64_t{elementSize} + 8);
    if (elementSize < 0 || count < 0 || size > std::numeric_limits<int>::max())
        return false;
    blockSize = static_cast<std::uint32_t>(size);
    return NewBlock(-1) != nullptr;
}

PoolBlock* BlockPool::NewBlock(int size)
{
    std::uint32_t bytes = size == -1 ? blockSize : static_cast<std::uint32_t>(size);
    if (size < -1 || bytes > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
        return nullptr;
    // Room for the first cell's head even in a block smaller than it.
    std::size_t room = bytes < sizeof(PoolCell) ? sizeof(PoolCell) : bytes;
    auto* block = static_cast<PoolBlock*>(std::calloc(1, sizeof(PoolBlock) + room));
    if (!block)
        return nullptr;
    block->size = bytes;
    block->firstFree = Data(block);
    auto* cell = reinterpret_cast<PoolCell*>(block->firstFree);
    // One free cell spans the block: 3200 bytes leave 3192 after its head.
    cell->freeBytes = bytes >= 8 ? bytes - 8 : 0;
    cell->next = 0;
    PoolBlock** tail = &first;
    while (*tail)
        tail = &(*tail)->next;
    *tail = block;
    ++blockCount;
    return block;
}

void BlockPool::FreeChain(PoolBlock* block)
{
    if (!block)
        return;
    // Cut the pool's chain in front of the block, so that nothing points at
    // freed memory.
    for (PoolBlock** link = &first; *link; link = &(*link)->next) {
        if (*link == block) {
            *link = nullptr;
            break;
        }
    }
    while (block) {
        // Read before the block is freed, as the link lies inside it.
        PoolBlock* next = block->next;
        std::free(block);
        block = next;
    }
}

void BlockPool::FreeAll()
{
    FreeChain(first);
    first = nullptr;
}
