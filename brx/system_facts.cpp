#include <sys/random.h>
#include <sys/utsname.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "brx/utilities.h"

namespace {

// What callers read from the bits: a version bit of 16 or above means a system
// of the NT line, which can report a socket's connect time.
constexpr unsigned kNtNewerThanListed = 0x10000000;
constexpr unsigned kProductWorkstation = 0x20000;

}  // namespace

// Linux has no Windows version. It is reported as the newest system the bits
// name ("NT, major above 6", 0x10000000) with the workstation product type
// (0x20000); the Win32s, 95-family and older NT bits never apply.
int GetOsVersionBits(unsigned* bits)
{
    if (!bits)
        return 0;
    *bits = 0;
    struct utsname name {};
    if (::uname(&name) != 0)
        return 0;
    *bits = kNtNewerThanListed | kProductWorkstation;
    return 1;
}

int FillRandomBytes(unsigned char* out, unsigned count)
{
    if (!out && count)
        return 0;
    unsigned filled = 0;
    while (filled < count) {
        ssize_t got = ::getrandom(out + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return 0;
        }
        filled += static_cast<unsigned>(got);
    }
    return 1;
}

int FillRandomIdIfEmpty(char* text)
{
    constexpr int kIdLength = 30;
    if (!text || text[0] != '\0')
        return 0;
    unsigned char bytes[32];
    if (!FillRandomBytes(bytes, sizeof bytes))
        return 0;
    std::string hex;
    HexEncode(bytes, sizeof bytes, &hex);
    std::memcpy(text, hex.data(), kIdLength);
    text[kIdLength] = '\0';
    return 1;
}
