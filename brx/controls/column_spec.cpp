/*
 * Reads the column spec text into name, width and format triples and finds a column by name.
 * ParseColumnSpec splits the text with SplitSpec and converts the two number fields with
 * FieldNumber. FindColumnInSpec parses the whole spec again on every call, so it keeps no state.
 */
#include "brx/controls/column_spec.h"

#include <cstdlib>
#include <vector>

#include "brx/utilities.h"

namespace {

std::vector<std::string> SplitSpec(const std::string& spec)
{
    // The split works on a writable, terminated copy. The parts point into it, so they are turned
    // into strings before it goes away.
    std::vector<char> copy(spec.begin(), spec.end());
    copy.push_back('\0');
    std::vector<char*> parts(kColumnSpecMostParts);
    char* rest = nullptr;
    int count = SplitBarList(copy.data(), parts.data(), kColumnSpecMostParts, &rest);
    return std::vector<std::string>(parts.begin(), parts.begin() + count);
}

// A field's number as atoi reads it, without its overflow.
int FieldNumber(const std::string& field)
{
    // The limits below matter where long is wider than int: there "4294967296" gives 0x7FFFFFFF.
    // Text after the digits is ignored, so "80px" gives 80.
    long value = std::strtol(field.c_str(), nullptr, 10);
    if (value > 0x7FFFFFFF)
        return 0x7FFFFFFF;
    if (value < -0x7FFFFFFF - 1)
        return -0x7FFFFFFF - 1;
    return static_cast<int>(value);
}

// Letters match in either case; a double-byte character matches only itself,
// so its second byte is never taken for a letter.
bool SameNameNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // The second byte can lie in the letter range: C4 41 and C4 61 are different characters. A
        // lead byte that ends the name has no partner and is compared as a single byte.
        if (x >= 0x81 && x <= 0xFE && i + 1 < a.size()) {
            if (x != y || a[i + 1] != b[i + 1])
                return false;
            // Together with the loop's own increment this passes both bytes.
            ++i;
            continue;
        }
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    // Both names must end here, so "Na" does not match "Name".
    return i == a.size() && !b[i];
}

}  // namespace

std::vector<ColumnSpecEntry> ParseColumnSpec(const std::string& spec)
{
    std::vector<std::string> parts = SplitSpec(spec);
    std::vector<ColumnSpecEntry> columns;
    // Seven parts give columns from parts 0 and 3; the seventh starts no full triple and is
    // dropped.
    for (size_t i = 0; i + 2 < parts.size(); i += 3)
        columns.push_back({parts[i], FieldNumber(parts[i + 1]), FieldNumber(parts[i + 2])});
    return columns;
}

int FindColumnInSpec(const std::string& spec, const char* name)
{
    if (!name)
        return -1;
    std::vector<ColumnSpecEntry> columns = ParseColumnSpec(spec);
    for (size_t i = 0; i < columns.size(); ++i)
        if (SameNameNoCase(columns[i].name, name))
            return static_cast<int>(i);
    return -1;
}
