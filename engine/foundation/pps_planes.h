// The plane coders of ".pps" frames: run-length forms, zlib, interleaving.
// Every decoder is bounded by its input and output sizes and reports a
// plane that does not fill its output exactly as broken.
#pragma once
#include <cstddef>
#include <cstdint>

// Byte runs into out (limit bytes); true when the data is used up exactly
// and fills out exactly.
bool DecodeByteRuns(const std::uint8_t* data, std::size_t length, std::uint8_t* out, std::size_t limit);
// Pixel runs (3-byte units) into out (limit bytes, a multiple of 3).
bool DecodePixelRuns(const std::uint8_t* data, std::size_t length, std::uint8_t* out, std::size_t limit);
// A zlib stream that inflates to exactly limit bytes.
bool DecodeZlibPlane(const std::uint8_t* data, std::size_t length, std::uint8_t* out, std::size_t limit);
// The first plane of a codec-6 frame: zlib with frame flag 0x20, else runs
// (byte runs for index planes, pixel runs for colour planes).
bool DecodeSwitchedPlane(const std::uint8_t* data, std::size_t length, std::uint8_t* out, std::size_t limit,
                         std::uint16_t frameFlags);

// kind 8: index, alpha pairs; kind 32: blue, green, red from colour (3 bytes
// a pixel) and alpha from alpha, or 255 when alpha is null.
void InterleavePlanes(const std::uint8_t* first, const std::uint8_t* alpha, std::uint8_t* out, std::size_t pixels,
                      int kind);
