// pps_pack: picture files (PNG) to a ".pps" package, or a ".quad" palette.
//   pps_pack [options] -o OUT.pps IN.png...
//   pps_pack --quad NAME -o OUT.quad IN.png
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/pps/image_frames.h"

namespace {

const char* kUsage =
    "usage: pps_pack [options] -o OUT.pps IN.png...\n"
    "       pps_pack --quad NAME -o OUT.quad IN.png\n"
    "options:\n"
    "  --codec N            1 raw, 2 empty, 3 runs, 4 runs + zlib alpha, 5 zlib, 6 zlib or runs (default 6)\n"
    "  --index              palette indices instead of colours\n"
    "  --global-palette Q   index pictures name the palette of the .quad file Q\n"
    "  --own-palette Q      index pictures carry the palette of Q (default: the first picture's table)\n"
    "  --alpha              keep the pictures' alpha\n"
    "  --key V              transparent colour (0xBBGGRR) or index\n"
    "  --times T[,T...]     frame times in milliseconds, one for all or one per frame\n"
    "  --trailer V          append a trailer value\n"
    "  --level N            zlib level 0..9 (default 9)\n";

// Base 0 lets strtoul read 0xff00ff as hexadecimal, 16 as decimal and 010 as octal 8. The end
// pointer must reach the terminating zero, so 12ms is refused; empty text needs its own test
// because it leaves the pointer there as well.
std::uint32_t Number(const std::string& text)
{
    char* end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (text.empty() || *end)
        throw pps::EncodeError("not a number: " + text);
    return static_cast<std::uint32_t>(v);
}

std::vector<std::int32_t> Times(const std::string& text)
{
    std::vector<std::int32_t> times;
    std::size_t start = 0;
    // The bound includes the end of the text, so an empty last piece is still read and Number
    // refuses it. For 40,80 start moves through 0, 3 and 6 and two times come out; a comma after
    // the 80 would throw.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        times.push_back(static_cast<std::int32_t>(Number(text.substr(start, comma - start))));
        start = comma + 1;
    }
    return times;
}

int Run(int argc, char** argv)
{
    pps::PackOptions options;
    std::string out, quadName;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Steps i past the value, so the loop does not take it for an option or a picture. An
        // option must therefore call it once per value.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw pps::EncodeError(a + " needs a value");
            return argv[++i];
        };
        if (a == "-o")
            out = value();
        else if (a == "--codec")
            options.codec = static_cast<int>(Number(value()));
        else if (a == "--index")
            options.kind = pps::PixelKind::Index;
        else if (a == "--global-palette")
            options.globalPaletteFile = value();
        else if (a == "--own-palette")
            options.ownPaletteFile = value();
        else if (a == "--alpha")
            options.alpha = true;
        else if (a == "--key") {
            // The key needs a separate switch, since 0 (black, or the first index) is a valid key.
            options.transparent = true;
            options.colourKey = Number(value());
        } else if (a == "--times")
            options.times = Times(value());
        else if (a == "--trailer") {
            options.trailer = true;
            options.trailerValue = Number(value());
        } else if (a == "--level")
            options.zlibLevel = static_cast<int>(Number(value()));
        else if (a == "--quad")
            quadName = value();
        else if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!a.empty() && a[0] == '-')
            throw pps::EncodeError("unknown option " + a);
        else
            inputs.push_back(a);
    }
    // Wrong usage ends with status 2, apart from the 1 that main returns for an EncodeError. A
    // palette comes from exactly one picture.
    if (out.empty() || inputs.empty() || (!quadName.empty() && inputs.size() != 1)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The bytes are complete before the output is opened, so a failed encoding leaves an existing
    // file as it was.
    pps::Bytes bytes = quadName.empty() ? pps::PackImages(inputs, options) : pps::QuadFromImage(quadName, inputs[0]);
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also shows up here: the stream keeps its error state, the write does nothing
    // and this test throws.
    if (!file.flush())
        throw pps::EncodeError("cannot write " + out);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const pps::EncodeError& e) {
        std::fprintf(stderr, "pps_pack: %s\n", e.what());
        return 1;
    }
}
