// Growth of plain arrays kept as a block, an element size and a capacity.
// Blocks are made zero-filled with calloc and freed with free.
#pragma once

// A new block of elementSize * (capacity + extra) bytes, or twice the old
// size when extra is 0; the old capacity's elements are copied, the rest is
// zero, the old block is freed and capacity becomes the new element count.
// A capacity of 0 grown without extra stays 0. When the new size does not
// fit or cannot be allocated, null is returned and the old block and the
// capacity are left as they were.
void* GrowArray(void* block, int elementSize, int* capacity, int extra);
