// Growth of arrays kept in the resource registry's managed memory.
#pragma once

// The capacity an empty array grows to without extra, where 0 times 2
// would give no room.
constexpr int kMinMemArrayCapacity = 10;

// A zero-filled block of elementSize * (*count + extra) bytes, or
// elementSize * *count * 2 when extra is 0 (the minimum when that is 0),
// from managed memory; the *count old elements are copied, the old block is
// freed and *count becomes the new capacity. With *count 0 the old array is
// not looked at. Null, with everything left as it was, when the size does
// not fit or the arguments are negative.
void* GrowMemArray(void* array, int elementSize, int* count, int extra);
