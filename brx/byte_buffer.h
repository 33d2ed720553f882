// A growable byte queue: frames are composed in it, received bytes wait in it
// to be cut into frames, and message bodies pass through the codec stages.
// The used bytes always start at the block's start; the block grows in whole
// 1024-byte steps and never shrinks.
#pragma once
#include <cstdint>
#include <utility>

class ByteBuffer {
public:
    static constexpr std::uint32_t kStep = 1024;

    ByteBuffer() = default;
    virtual ~ByteBuffer();
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // Empties the buffer and makes sure at least one step is allocated.
    void Clear();
    unsigned GetLength() const;
    unsigned GetCapacity() const { return capacity_; }
    // begin + offset, unchecked; null while nothing was ever allocated.
    unsigned char* GetAt(unsigned offset) { return begin_ ? begin_ + offset : nullptr; }
    const unsigned char* GetAt(unsigned offset) const { return begin_ ? begin_ + offset : nullptr; }

    // Both return n, or 0 (nothing changed) when the new length would not fit
    // 32 bits or the block cannot be allocated.
    unsigned Append(const void* source, unsigned n);
    unsigned Prepend(const void* source, unsigned n);

    // Take up to n bytes from the front. A request above the capacity takes
    // nothing and returns 0; otherwise min(n, length) bytes are taken and
    // that count returned.
    unsigned Read(void* destination, unsigned n);
    unsigned Discard(unsigned n);

    // Reallocate to ceil(n / 1024) * 1024 bytes when n exceeds the capacity
    // (Reserve: and the used length). Return the new capacity, or 0 when
    // nothing changed.
    unsigned Grow(unsigned n);
    unsigned Reserve(unsigned n);

    // The free bytes behind the used ones, for a producer that writes in
    // place (*room of them); Commit(n) then adds n of them to the length.
    unsigned char* Spare(unsigned* room)
    {
        *room = capacity_ - GetLength();
        return end_;
    }
    void Commit(unsigned n)
    {
        if (begin_ && n <= capacity_ - GetLength())
            end_ += n;
    }

    // Exchanges the blocks of two buffers (a stage's output takes its input's
    // place without a copy).
    void Swap(ByteBuffer& other)
    {
        std::swap(begin_, other.begin_);
        std::swap(end_, other.end_);
        std::swap(capacity_, other.capacity_);
    }

    // Keeps the first n bytes; n at or above the length changes nothing.
    void Truncate(unsigned n)
    {
        if (begin_ && n < GetLength())
            end_ = begin_ + n;
    }

private:
    unsigned TakeFront(void* destination, unsigned n);

    unsigned char* begin_ = nullptr;
    unsigned char* end_ = nullptr;
    std::uint32_t capacity_ = 0;
};
