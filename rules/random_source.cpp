/*
 * Supplies random integers below a bound, from getrandom by default or from an installed
 * replacement. A draw goes through one atomic pointer; null there selects the process-wide system
 * source, which reduces 32-bit words taken from a mutex-guarded buffer. The scoped guard swaps
 * that pointer and puts the old one back, so guards must end in reverse order of creation and a
 * source must outlive its guard.
 */
#include "rules/random_source.h"

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

std::atomic<RandomSource*> g_installed{nullptr};

SystemRandomSource& SystemSource()
{
    static SystemRandomSource source;
    return source;
}

// Buffered bytes from getrandom, shared by all tables of the process.
class SystemBytes {
public:
    std::uint32_t Next32()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_used + sizeof(std::uint32_t) > sizeof(m_buffer))
            Refill();
        std::uint32_t v;
        std::memcpy(&v, m_buffer + m_used, sizeof v);
        m_used += sizeof v;
        return v;
    }

private:
    void Refill()
    {
        std::size_t filled = 0;
        while (filled < sizeof(m_buffer)) {
            ssize_t got = getrandom(m_buffer + filled, sizeof(m_buffer) - filled, 0);
            if (got > 0)
                filled += static_cast<std::size_t>(got);
            else if (got < 0 && errno != EINTR)
                std::abort();  // no secure randomness: dealing would be predictable
        }
        m_used = 0;
    }

    std::mutex m_lock;
    unsigned char m_buffer[256];
    // Starts at the full size, so the first draw fills the buffer; one fill then serves 64 draws.
    std::size_t m_used = sizeof(m_buffer);
};

SystemBytes& Bytes()
{
    static SystemBytes bytes;
    return bytes;
}

}  // namespace

RandomSource& CurrentRandomSource()
{
    RandomSource* s = g_installed.load();
    return s ? *s : SystemSource();
}

void SetRandomSource(RandomSource* source)
{
    g_installed.store(source);
}

int RandomNext(int bound)
{
    return CurrentRandomSource().Next(bound);
}

int SystemRandomSource::Next(int bound)
{
    if (bound < 1)
        return 0;
    const std::uint32_t range = static_cast<std::uint32_t>(bound);
    // Reject the top partial block so every value is equally likely.
    const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % range + 1) % range;
    std::uint32_t v;
    do {
        v = Bytes().Next32();
    } while (v > limit);
    return static_cast<int>(v % range);
}

SequenceRandomSource::SequenceRandomSource(std::vector<int> values) : m_values(std::move(values)) {}

int SequenceRandomSource::Next(int bound)
{
    if (bound < 1 || m_values.empty()) {
        ++m_draws;
        return 0;
    }
    // The values 7, -2 with bound 4 give 3, 0, 3, 0. Draws with a bound below 1 also advance the
    // position.
    int v = m_values[m_draws % m_values.size()];
    ++m_draws;
    return v < 0 ? 0 : v % bound;
}

ScopedRandomSource::ScopedRandomSource(RandomSource& source) : m_previous(g_installed.load())
{
    SetRandomSource(&source);
}

ScopedRandomSource::~ScopedRandomSource()
{
    SetRandomSource(m_previous);
}
