// Sound files for the sound tests: 16-bit mono PCM waves of a tone.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/engine/foundation/foundation_test_support.h"

// Builds a complete WAVE file in memory, header first and then the samples, so that a test can
// write it to disk or hand it over as bytes. The small writers all append to one vector, so the
// order of the calls is the layout of the file. Numbers go in low byte first, as RIFF requires.
inline std::vector<unsigned char> ToneWave(int milliseconds, int rate = 22050)
{
    // Rounds down: 120 ms at 22050 gives 2646 samples and 5292 data bytes. The product is 32 bits
    // wide, so at the default rate it holds up to about 194 seconds.
    const std::uint32_t samples = std::uint32_t(rate) * std::uint32_t(milliseconds) / 1000;
    const std::uint32_t dataBytes = samples * 2;
    std::vector<unsigned char> w;
    auto put32 = [&w](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            w.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto put16 = [&w](std::uint16_t v) {
        w.push_back(static_cast<unsigned char>(v));
        w.push_back(static_cast<unsigned char>(v >> 8));
    };
    auto tag = [&w](const char* t) {
        for (int i = 0; i < 4; ++i)
            w.push_back(static_cast<unsigned char>(t[i]));
    };
    tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36.
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(std::uint32_t(rate));
    put32(std::uint32_t(rate) * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(dataBytes);
    for (std::uint32_t i = 0; i < samples; ++i)
        put16(static_cast<std::uint16_t>(std::int16_t(8000 * std::sin(i * 0.06))));
    return w;
}
