// One managed memory block of the resource registry: freed through its
// callback (or delete[] without one) when it is freed, at the registry's
// last release, or when the registry goes.
#pragma once

using MemResFreeCallback = void (*)(void* memory);

struct MemRes {
    void* memory = nullptr;
    int size = 0;
    MemResFreeCallback freeCallback = nullptr;

    // Releases the memory; size becomes 0.
    void Free();
};
