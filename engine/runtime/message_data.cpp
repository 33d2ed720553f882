/*
 * Implements a tagged value that holds an owned block, a borrowed pointer, a number or nothing.
 * The kind field says which union member is valid, and every read, copy and release goes by it.
 * Copying duplicates an owned block, while moving hands it over through TakeFrom and empties the
 * source, so a block has one owner at a time.
 */
#include "engine/runtime/message_data.h"

#include <cstring>
#include <new>

MessageData::MessageData(const MessageData& other)
{
    // The assignment moves from the temporary; its Reset finds the kind still None, so the unset
    // union is not freed.
    if (other.kind_ == Kind::Owned) {
        *this = Copy(other.bytes_, other.size_);
        return;
    }
    kind_ = other.kind_;
    size_ = 0;
    if (kind_ == Kind::Borrowed)
        borrowed_ = other.borrowed_;
    else if (kind_ == Kind::Word)
        word_ = other.word_;
}

MessageData& MessageData::operator=(const MessageData& other)
{
    if (this != &other) {
        // The copy is made before the old data is dropped, so a failed allocation leaves this
        // object unchanged.
        MessageData copy(other);
        Reset();
        TakeFrom(copy);
    }
    return *this;
}

MessageData::MessageData(MessageData&& other) noexcept { TakeFrom(other); }

MessageData& MessageData::operator=(MessageData&& other) noexcept
{
    if (this != &other) {
        Reset();
        TakeFrom(other);
    }
    return *this;
}

void MessageData::TakeFrom(MessageData& other) noexcept
{
    kind_ = other.kind_;
    size_ = other.size_;
    switch (kind_) {
    case Kind::Owned: bytes_ = other.bytes_; break;
    case Kind::Borrowed: borrowed_ = other.borrowed_; break;
    case Kind::Word: word_ = other.word_; break;
    case Kind::None: break;
    }
    // Emptying the source stops its destructor from freeing the block that has just been handed
    // over.
    other.kind_ = Kind::None;
    other.size_ = 0;
}

MessageData MessageData::Copy(const void* bytes, std::size_t size)
{
    MessageData data;
    // At least one byte, so that an empty block is still a block of its own.
    data.bytes_ = static_cast<unsigned char*>(::operator new(size ? size : 1));
    // A null source with a size gives a zero-filled block of that size.
    if (size && bytes)
        std::memcpy(data.bytes_, bytes, size);
    else if (size)
        std::memset(data.bytes_, 0, size);
    data.size_ = size;
    data.kind_ = Kind::Owned;
    return data;
}

MessageData MessageData::Text(const char* text)
{
    // A null text becomes no data at all, unlike an empty text, which is an owned block of one
    // byte.
    if (!text)
        return {};
    return Copy(text, std::strlen(text) + 1);
}

MessageData MessageData::Borrow(const void* pointer) noexcept
{
    MessageData data;
    if (pointer) {
        data.borrowed_ = pointer;
        data.kind_ = Kind::Borrowed;
    }
    return data;
}

MessageData MessageData::Word(int32_t value) noexcept
{
    MessageData data;
    data.word_ = value;
    data.kind_ = Kind::Word;
    return data;
}

const void* MessageData::Pointer() const
{
    if (kind_ == Kind::Owned)
        return bytes_;
    if (kind_ == Kind::Borrowed)
        return borrowed_;
    return nullptr;
}

const char* MessageData::AsText() const
{
    // A borrowed pointer has no size to check, so whoever borrowed it must know that it points to
    // a zero-terminated text.
    if (kind_ == Kind::Borrowed)
        return static_cast<const char*>(borrowed_);
    // An owned block is a text only when it ends with its zero.
    if (kind_ == Kind::Owned && size_ && bytes_[size_ - 1] == 0)
        return reinterpret_cast<const char*>(bytes_);
    return nullptr;
}

void MessageData::Reset() noexcept
{
    if (kind_ == Kind::Owned)
        ::operator delete(bytes_);
    kind_ = Kind::None;
    size_ = 0;
}
