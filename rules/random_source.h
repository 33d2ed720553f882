// Every random draw of the table rules goes through one RandomSource, so that
// tests can fix the sequence. The default source reads the operating system's
// random generator: hands must be neither repeatable between tables nor
// computable from the time they were dealt.
#pragma once
#include <cstddef>
#include <vector>

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A value in 0..bound-1; 0 when bound < 1.
    virtual int Next(int bound) = 0;
};

// The source the rules draw from: the installed one, or the system source.
RandomSource& CurrentRandomSource();
// Installs a source (not owned); null goes back to the system source.
void SetRandomSource(RandomSource* source);
// Shorthand for CurrentRandomSource().Next(bound).
int RandomNext(int bound);

// Unbiased draws from the operating system's generator; thread-safe.
class SystemRandomSource final : public RandomSource {
public:
    int Next(int bound) override;
};

// Replays the given values in a loop, each taken modulo the bound (negative
// values count as 0): tests choose dice, chairs and permutations with it.
class SequenceRandomSource final : public RandomSource {
public:
    explicit SequenceRandomSource(std::vector<int> values);
    int Next(int bound) override;
    std::size_t Draws() const { return m_draws; }

private:
    std::vector<int> m_values;
    std::size_t m_draws = 0;
};

// Installs a source for the lifetime of the guard, then restores the previous one.
class ScopedRandomSource {
public:
    explicit ScopedRandomSource(RandomSource& source);
    ~ScopedRandomSource();
    ScopedRandomSource(const ScopedRandomSource&) = delete;
    ScopedRandomSource& operator=(const ScopedRandomSource&) = delete;

private:
    RandomSource* m_previous;
};
