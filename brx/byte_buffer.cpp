/*
 * Keeps a run of bytes at the front of one heap block, adding at either end and taking from the
 * front. Append and Prepend go through Grow when room runs out, and Read and Discard share
 * TakeFront, which slides the remainder down. Growing replaces the block, so pointers obtained
 * earlier are then invalid.
 */
#include "brx/byte_buffer.h"

#include <cstring>
#include <new>

namespace {

// ceil(n / 1024) * 1024, or 0 when that does not fit 32 bits.
std::uint64_t RoundUpToStep(std::uint64_t n)
{
    // The 64-bit sum cannot wrap for a 32-bit n: 1 gives 1024, 1025 gives 2048.
    std::uint64_t rounded = (n + ByteBuffer::kStep - 1) / ByteBuffer::kStep * ByteBuffer::kStep;
    return rounded > UINT32_MAX ? 0 : rounded;
}

}  // namespace

ByteBuffer::~ByteBuffer()
{
    delete[] begin_;
}

void ByteBuffer::Clear()
{
    end_ = begin_;
    // Does nothing when a block exists, so its capacity is kept.
    Grow(kStep);
}

unsigned ByteBuffer::GetLength() const
{
    return begin_ ? static_cast<unsigned>(end_ - begin_) : 0;
}

unsigned ByteBuffer::Grow(unsigned n)
{
    if (n <= capacity_)
        return 0;
    std::uint64_t size = RoundUpToStep(n);
    if (size == 0)
        return 0;
    // The old block is released only after the new one is obtained, so a failed allocation leaves
    // the contents intact.
    auto* block = new (std::nothrow) unsigned char[size];
    if (!block)
        return 0;
    unsigned length = GetLength();
    if (length)
        std::memcpy(block, begin_, length);
    delete[] begin_;
    begin_ = block;
    end_ = block + length;
    capacity_ = static_cast<std::uint32_t>(size);
    return capacity_;
}

unsigned ByteBuffer::Reserve(unsigned n)
{
    if (n <= GetLength())
        return 0;
    return Grow(n);
}

// source must lie outside this buffer's own block, which Grow may free before the copy.
unsigned ByteBuffer::Append(const void* source, unsigned n)
{
    if (n == 0)
        return 0;
    if (!source)
        return 0;
    std::uint64_t needed = std::uint64_t{GetLength()} + n;
    if (needed > UINT32_MAX)
        return 0;
    // Grow also returns 0 when no growth is needed, so the capacity is compared first; then 0 can
    // only mean failure.
    if (needed > capacity_ && Grow(static_cast<unsigned>(needed)) == 0)
        return 0;
    std::memcpy(end_, source, n);
    end_ += n;
    return n;
}

unsigned ByteBuffer::Prepend(const void* source, unsigned n)
{
    if (n == 0)
        return 0;
    if (!source)
        return 0;
    unsigned length = GetLength();
    std::uint64_t needed = std::uint64_t{length} + n;
    if (needed > UINT32_MAX)
        return 0;
    if (needed > capacity_ && Grow(static_cast<unsigned>(needed)) == 0)
        return 0;
    // Only the used bytes move: the block may be exactly full afterwards.
    std::memmove(begin_ + n, begin_, length);
    std::memcpy(begin_, source, n);
    end_ += n;
    return n;
}

// With capacity 1024 and 10 bytes used, asking for 1000 takes 10, but asking for 1025 takes none.
// A null destination drops the bytes.
unsigned ByteBuffer::TakeFront(void* destination, unsigned n)
{
    if (n > capacity_)
        return 0;
    unsigned length = GetLength();
    unsigned taken = n < length ? n : length;
    if (taken == 0)
        return 0;
    if (destination)
        std::memcpy(destination, begin_, taken);
    std::memmove(begin_, begin_ + taken, length - taken);
    end_ -= taken;
    return taken;
}

unsigned ByteBuffer::Read(void* destination, unsigned n)
{
    // Without this check a null destination would silently discard data.
    if (!destination)
        return 0;
    return TakeFront(destination, n);
}

unsigned ByteBuffer::Discard(unsigned n)
{
    return TakeFront(nullptr, n);
}
