// The developer hook that deals a fixed deck from "test.ini". Whatever the
// file holds, only a permutation of the deck's ids is ever dealt.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "brx/log.h"
#include "brx/utilities.h"
#include "platform/base/ini_file.h"
#include "rules/card_table.h"

namespace {

constexpr const char* kSection = "Card";
// LoadTestDeck only takes counts below this, so a full list and the empty part after its trailing
// bar still fit: 513 ids make 514 parts.
constexpr int kMostParts = 514;
constexpr DWORD kTotalLength = 4096;

// A whole decimal number, nothing else.
bool ParseId(const char* text, int* out)
{
    if (!text || !*text)
        return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // Overflow shows only in errno, which is why it is cleared before strtol. Leftover characters,
    // as in "12x", leave end short of the terminator and fail.
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = static_cast<int>(v);
    return true;
}

// The ids of text when they are exactly a permutation of 0..count-1 (a
// trailing separator allowed), else an empty list.
std::vector<int> ParsePermutation(char* text, int count)
{
    char* parts[kMostParts] = {};
    char* rest = nullptr;
    int n = SplitBarList(text, parts, kMostParts, &rest);
    if (n > 0 && *parts[n - 1] == '\0')
        --n;  // "%d|" leaves an empty last part
    // The part count must match before the loop below indexes parts by count. A non-null rest
    // means text was left over after the split.
    if (n != count || rest != nullptr)
        return {};
    std::vector<int> ids(static_cast<std::size_t>(count));
    std::vector<bool> seen(static_cast<std::size_t>(count), false);
    for (int i = 0; i < count; ++i) {
        int id = 0;
        // The range test has to come before seen is indexed. With count distinct ids in
        // 0..count-1, none can be missing: for count 3, "2|0|1|" passes, while "2|0|2|" fails at
        // its third part.
        if (!ParseId(parts[i], &id) || id < 0 || id >= count || seen[static_cast<std::size_t>(id)])
            return {};
        seen[static_cast<std::size_t>(id)] = true;
        ids[static_cast<std::size_t>(i)] = id;
    }
    return ids;
}

}  // namespace

std::string CardTable::TestIniPath() const
{
    if (!m_testIniPath.empty())
        return m_testIniPath;
    char folder[MAX_PATH] = {};
    GetProgramFolder(folder);
    // The name is appended directly, so the folder has to end in a separator.
    return std::string(folder) + "test.ini";
}

int CardTable::LoadTestDeck(int* permutation, int count)
{
    if (!permutation || count <= 0 || count >= kMostParts)
        return 0;
    const std::string path = TestIniPath();
    if (GetPrivateProfileInt(kSection, "Made", 0, path.c_str()) != 0) {
        std::vector<char> text(kTotalLength + 1, '\0');
        GetPrivateProfileString(kSection, "Total", "", text.data(), kTotalLength, path.c_str());
        const std::vector<int> ids = ParsePermutation(text.data(), count);
        // count is above zero here, so an empty list can only mean rejection. The caller's
        // permutation is still untouched at this point and stays in use.
        if (ids.empty()) {
            LogPrintf("test.ini: the deck in Card/Total is not a permutation of 0..%d; ignored", count - 1);
            return 0;
        }
        std::copy(ids.begin(), ids.end(), permutation);
        return 1;
    }
    std::string total;
    for (int i = 0; i < count; ++i)
        total += std::to_string(permutation[i]) + "|";
    // Saves the deck just passed in, so setting "Made" afterwards replays it. "Made" itself is not
    // written here.
    WritePrivateProfileString(kSection, "Total", total.c_str(), path.c_str());
    return 0;
}

int CardTable::LoadTestValue(const char* key, int* value)
{
    if (!key || !*key || !value)
        return 0;
    const std::string path = TestIniPath();
    // The current value is the default, so a missing key leaves it unchanged, yet the result is
    // still 1.
    if (GetPrivateProfileInt(kSection, "Made", 0, path.c_str()) != 0) {
        *value = static_cast<int>(GetPrivateProfileInt(kSection, key, *value, path.c_str()));
        return 1;
    }
    WritePrivateProfileString(kSection, key, std::to_string(*value).c_str(), path.c_str());
    return 0;
}
