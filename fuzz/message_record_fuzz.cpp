// Records as the wire and the engine make them, copied: a malformed one is
// refused and leaves the destination alone, a sound one is copied whole.
#include <cstring>
#include <vector>

#include "brx/message_record.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const std::string_view head = in.Take(kMessageHeadWireSize);
    if (head.size() < kMessageHeadWireSize)
        return 0;
    const bool withData = (in.Byte() & 1) != 0;
    const std::string_view rest = in.Rest();
    MessageRecord source{};
    const bool read = ReadMessageHead(reinterpret_cast<const unsigned char*>(head.data()), &source);
    if (!read) {
        fuzz::Check(source.length == 0, "refused head changed the record");
        std::memcpy(&source.length, head.data() + kMessageHeadSize, 4);  // as a peer could send it
    }
    // The data block is there only when it can back the length: a record the
    // engine makes never points at fewer bytes than it claims.
    std::vector<unsigned char> block;
    if (withData && source.length > 0 && std::size_t(source.length) <= rest.size()) {
        block.assign(rest.begin(), rest.begin() + source.length);
        source.data = block.data();
    }
    MessageRecord copy{};
    copy.head[0] = 0xDEAD;
    const int result = CopyMessageRecord(&copy, &source);
    const bool sound = source.length == 0 || (source.length > 0 && source.data);
    if (!sound) {
        fuzz::Check(result == -1 && copy.head[0] == 0xDEAD && !copy.data, "malformed record copied");
        return 0;
    }
    fuzz::Check(result == source.length, "copy length");
    fuzz::Check(std::memcmp(copy.head, source.head, sizeof source.head) == 0, "head not copied");
    fuzz::Check(source.length == 0 ? copy.data == nullptr
                                   : copy.data != source.data &&
                                         std::memcmp(copy.data, source.data, std::size_t(source.length)) == 0,
                "data not copied");
    FreeMessageData(&copy);
    return 0;
}
