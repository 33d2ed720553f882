// A pool of raw zero-filled blocks, handed out whole. Every block a pool made
// stays on its chain until FreeChain or FreeAll frees it (or the pool goes).
#pragma once
#include <cstdint>

// The head of a block; the block's bytes follow it.
struct PoolBlock {
    std::uint32_t size;        // bytes after the head
    unsigned char* firstFree;  // the first free cell
    PoolBlock* next;           // the next block of the chain
};

// The head of a free cell: its free bytes (the cell size less this head) and
// the offset of the next free cell in the block (0: none).
struct PoolCell {
    std::uint32_t freeBytes;
    std::uint32_t next;
};

class BlockPool {
public:
    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool() { FreeAll(); }

    // Block size = count * (elementSize + 8); the first block is made.
    // False when the size does not fit 32 bits or no memory is left.
    bool Init(int elementSize, int count);

    // A new block of size bytes (-1: the pool's block size), appended to the
    // chain; null when it cannot be made.
    PoolBlock* NewBlock(int size);

    // Frees block and every block after it; the chain ends before block.
    void FreeChain(PoolBlock* block);
    void FreeAll();

    static unsigned char* Data(PoolBlock* block) { return reinterpret_cast<unsigned char*>(block + 1); }

    std::uint32_t blockSize = 0;
    std::uint32_t blockCount = 0;
    PoolBlock* first = nullptr;
};
