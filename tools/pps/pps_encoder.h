// The writer of ".pps" picture sequences and ".quad" palettes: every codec,
// flag and palette kind the engine reads. Pixels come in the engine's
// decoded layout (1 byte index; index, alpha; or blue, green, red, alpha).
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace pps {

using Bytes = std::vector<std::uint8_t>;

// How codec 6 stores a frame's first plane.
enum class FirstPlane { Smaller, Zlib, Runs };

struct Frame {
    Bytes pixels;             // width * height * pixel size
    std::int32_t time = 0;    // milliseconds (kept by the reader with flag 0x10)
    FirstPlane firstPlane = FirstPlane::Smaller;
};

struct Picture {
    int codec = 6;            // 1..6
    std::uint32_t flags = 0;  // picture flags: 1 key, 2 global palette, 4 own palette, 8 alpha, 0x10 times, 0x20 trailer
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t colourKey = 0xff00ff;
    Bytes palette;            // own palette (flag 4): red, green, blue triplets
    std::string paletteName;  // global palette (flag 2), at most 31 characters
    int colourCount = -1;     // written as given; -1: the own palette's entries (256 for a global one)
    std::uint32_t trailer = 0;
    int zlibLevel = 9;
    std::vector<Frame> frames;
};

struct EncodeError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// Bytes per pixel of a picture with these flags.
int PixelSizeOf(std::uint32_t flags);

// The whole file; throws EncodeError for a picture that is not consistent
// (pixel counts, palette sizes, name length, codec).
Bytes EncodePps(const Picture& picture);

// The coded forms, each the exact inverse of the engine's plane decoders.
Bytes EncodeByteRuns(const std::uint8_t* data, std::size_t length);
Bytes EncodePixelRuns(const std::uint8_t* data, std::size_t pixels);
Bytes EncodeZlib(const std::uint8_t* data, std::size_t length, int level);

// A ".quad" palette: name (at most 31 characters) and up to 256 triplets.
Bytes EncodeQuad(const std::string& name, const Bytes& triplets);

}  // namespace pps
