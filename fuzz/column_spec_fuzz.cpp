// Column specs as the settings give them: parsed, and searched by a name.
#include <string>

#include "brx/controls/column_spec.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const std::string name(in.Text());
    const std::string spec(in.Rest());
    const auto columns = ParseColumnSpec(spec);
    fuzz::Check(columns.size() <= kColumnSpecMostParts / 3, "more columns than parts");
    const int found = FindColumnInSpec(spec, name.c_str());
    fuzz::Check(found >= -1 && found < int(columns.size()), "column index out of the spec");
    return 0;
}
