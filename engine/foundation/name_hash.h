// The three 32-bit hashes resources are registered under. No case folding:
// callers that want case-insensitive names lower-case them first.
#pragma once
#include <cstdint>

// Bytes taken as signed values; the top bit of the result is cleared.
std::uint32_t HashRS(const char* text);
std::uint32_t HashJS(const char* text);
// Bytes taken as unsigned values; the full 32 bits are kept.
std::uint32_t Hash31(const char* text);
