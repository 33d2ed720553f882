// Fuzz target for the engine's package (.pps) and palette (.quad) readers:
// the first byte chooses the reader (even: package, odd: palette), the rest
// is the file. The readers need no files or windows:
//   clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -I. fuzz/pps_quad_fuzz.cpp \
//     engine/foundation/{pps_decoder,pps_planes,image_data,quad_palette}.cpp -lz -o pps_quad_fuzz
//   ./pps_quad_fuzz -runs=10000000 fuzz/corpus/pps_quad
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/foundation/pps_decoder.h"
#include "engine/foundation/pps_format.h"
#include "engine/foundation/quad_palette.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t* file = data + 1;
    const std::size_t length = size - 1;
    if (data[0] & 1) {
        QuadPalette palette;
        std::string error;
        palette.LoadMemory(file, length, &error);
        return 0;
    }
    // A package may declare up to 4 GiB of pixels in a few bytes (codec 2
    // stores none); the decoder allocates what is declared, so the fuzzer
    // keeps to pictures of at most 64 MiB.
    if (length >= kPpsHeaderSize && ReadLe32(file + 20) > (64u << 20))
        return 0;
    ImageData image;
    std::string name, error;
    if (DecodePps(file, length, image, &name, &error))
        FreeImageData(image);
    return 0;
}
