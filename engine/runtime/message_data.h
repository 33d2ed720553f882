// The data that travels with an engine message. A message owns its data or
// only borrows it, and that is decided where the message is made, not by
// whoever receives it:
//   - owned: a heap block of known size, freed exactly once by whichever
//     message holds it last; copying a message copies the block, so a
//     template (an event slot) hands every send a block of its own;
//   - borrowed: a pointer to something that outlives the message (a constant
//     text); never freed;
//   - a word: an id or a number. Messages that wait in the queue name
//     entities, controls and objects this way and are resolved on delivery.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

class MessageData {
public:
    MessageData() noexcept = default;
    ~MessageData() { Reset(); }
    MessageData(const MessageData& other);
    MessageData& operator=(const MessageData& other);
    MessageData(MessageData&& other) noexcept;
    MessageData& operator=(MessageData&& other) noexcept;

    // An owned copy of size bytes (an empty block for size 0).
    static MessageData Copy(const void* bytes, std::size_t size);
    template <class T>
    static MessageData CopyOf(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>, "message data is copied as bytes");
        return Copy(&value, sizeof value);
    }
    // An owned copy of a zero-terminated text, with its zero.
    static MessageData Text(const char* text);
    static MessageData Borrow(const void* pointer) noexcept;
    static MessageData Word(int32_t value) noexcept;

    bool IsEmpty() const { return kind_ == Kind::None; }
    bool IsOwned() const { return kind_ == Kind::Owned; }
    bool IsBorrowed() const { return kind_ == Kind::Borrowed; }
    bool IsWord() const { return kind_ == Kind::Word; }

    // The owned block or the borrowed pointer; null for a word or nothing.
    const void* Pointer() const;
    void* MutableBytes() { return kind_ == Kind::Owned ? bytes_ : nullptr; }
    std::size_t Size() const { return kind_ == Kind::Owned ? size_ : 0; }
    int32_t AsWord() const { return kind_ == Kind::Word ? word_ : 0; }
    // The owned block read as a T, null when it is not owned or too short.
    template <class T>
    const T* As() const
    {
        return kind_ == Kind::Owned && size_ >= sizeof(T) ? static_cast<const T*>(static_cast<void*>(bytes_))
                                                          : nullptr;
    }
    // An owned text, or a borrowed pointer read as one; null otherwise.
    const char* AsText() const;

    void Reset() noexcept;

private:
    enum class Kind : uint8_t { None, Owned, Borrowed, Word };
    void TakeFrom(MessageData& other) noexcept;

    Kind kind_ = Kind::None;
    std::size_t size_ = 0;
    union {
        unsigned char* bytes_;
        const void* borrowed_;
        int32_t word_;
    };
};
