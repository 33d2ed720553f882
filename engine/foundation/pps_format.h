// The layout of ".pps" picture sequences (all numbers little-endian):
// a 32-byte header, a palette block, the frames, and an optional trailer.
//
// Header: 0 "pps", 3 codec (1..6), 4 picture flags (the ImageData flags),
// 8 frame count, 10 width, 12 height, 16 colour key, 20 total decoded size,
// 28 colour count. Palette block: with flag 2 a 32-byte zero-terminated name
// of a global palette; else with flag 4 colour count * 3 bytes (R, G, B).
// Frame: 0 frame flags, 4 frame time (ms, signed), 8 length of the first
// plane, 12 length of the alpha plane, 16 decoded size, 20 the planes.
// Trailer (flag 0x20): one 32-bit value after the last frame.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr std::size_t kPpsHeaderSize = 32;
constexpr std::size_t kPpsFrameHeaderSize = 20;
constexpr std::size_t kPpsPaletteNameSize = 32;
constexpr std::size_t kPpsTrailerSize = 4;

// Codecs: how each frame's planes are coded.
constexpr int kPpsRaw = 1;          // the decoded pixels as they stand
constexpr int kPpsUncoded = 2;      // nothing stored; the frame stays empty
constexpr int kPpsRuns = 3;         // byte runs / pixel runs; alpha byte runs
constexpr int kPpsRunsZlibAlpha = 4;  // runs; alpha zlib
constexpr int kPpsZlib = 5;         // every plane zlib
constexpr int kPpsSwitched = 6;     // first plane zlib or runs by frame flag 0x20; alpha zlib

// Frame flags.
constexpr std::uint16_t kPpsFrameIndex = 0x1;   // pixels are palette indices
constexpr std::uint16_t kPpsFrameAlpha = 0x4;   // an alpha plane follows
constexpr std::uint16_t kPpsFrameZlib = 0x20;   // codec 6: the first plane is zlib

// Run coding: the low two bits of a control byte are the opcode, the rest
// n (0..63); a long count is n + 64 * the next byte.
//   0: n copies of one unit      1: n units literally
//   2: long count copies          3: long count units literally
// A unit is one byte (byte runs) or one 3-byte pixel (pixel runs).
constexpr int kRunMaxShort = 63;
constexpr int kRunMaxLong = 63 + 64 * 255;
