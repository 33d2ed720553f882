// Reading a fuzzer's input as a few choices followed by the bytes to parse.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzz {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint32_t Word()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t{Byte()} << (8 * i);
        return v;
    }
    // Up to n bytes (fewer at the end).
    std::string_view Take(std::size_t n)
    {
        if (n > size_ - at_)
            n = size_ - at_;
        std::string_view piece(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return piece;
    }
    // The bytes up to (not including) the next zero byte, which is skipped.
    std::string_view Text()
    {
        std::size_t end = at_;
        while (end < size_ && data_[end] != 0)
            ++end;
        std::string_view text(reinterpret_cast<const char*>(data_ + at_), end - at_);
        at_ = end < size_ ? end + 1 : end;
        return text;
    }
    std::string_view Rest() { return Take(size_ - at_); }
    std::size_t Left() const { return size_ - at_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A file of this process for targets that read files: in memory where the
// system has a place for it, so that the disk does not set the pace.
inline std::string ScratchPath(const char* name)
{
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/" + name + "-" + std::to_string(getpid());
}

// A broken expectation of a target: a finding, like a sanitizer report.
[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void Check(bool ok, const char* what)
{
    if (!ok)
        Fail(what);
}

}  // namespace fuzz
