/*
 * Checks small helpers for paths, text, URLs, colours, random ids and integer maths, mostly by
 * running tables of inputs and wanted results through one loop. The tests share no state, and
 * their tables lean on limits and bad input: empty and null text, full buffers, and the ends of
 * the int range. Output buffers are often filled beforehand, so that a helper that writes nothing,
 * or too much, is noticed.
 */
#include "brx/utilities.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/base/paths.h"

namespace {

// The flags can be combined, and 0xF selects all four parts. The last dot starts the extension, so
// "a.b.c" has the name "a.b", while a dot in a folder name, as in "/opt/zi.pai/game", does not
// count.
TEST(GetPathParts, PicksThePartsInTheirOrder)
{
    struct Case {
        const char* path;
        unsigned flags;
        const char* want;
    };
    const Case cases[] = {
        {"D:\\game\\x.ini", kPathDrive | kPathDirectory, "D:\\game\\"},
        {"D:\\game\\x.ini", kPathFileName, "x"},
        {"D:\\game\\x.ini", kPathFileName | kPathExtension, "x.ini"},
        {"D:\\game\\x.ini", kPathDrive, "D:"},
        {"D:\\game\\x.ini", 0xF, "D:\\game\\x.ini"},
        {"/opt/zipai/bin/game", kPathDrive | kPathDirectory, "/opt/zipai/bin/"},
        {"/opt/zi.pai/game", kPathExtension, ""},
        {"a.b.c", kPathFileName, "a.b"},
        {"noslash", kPathDirectory, ""},
        {"", 0xF, ""},
    };
    for (const Case& c : cases) {
        char out[MAX_PATH] = "garbage";
        GetPathParts(c.path, c.flags, out);
        EXPECT_STREQ(out, c.want) << c.path << " flags " << c.flags;
    }
}

// A path must fit in MAX_PATH with its closing zero, so MAX_PATH - 1 characters are the longest
// accepted. Anything longer gives an empty text, not a shortened path.
TEST(GetPathParts, RefusesNullAndOverlongPaths)
{
    char out[MAX_PATH] = "garbage";
    GetPathParts(nullptr, 3, out);
    EXPECT_STREQ(out, "");
    std::string longPath(MAX_PATH, 'a');
    std::strcpy(out, "garbage");
    GetPathParts(longPath.c_str(), 0xF, out);
    EXPECT_STREQ(out, "");
    std::string longest(MAX_PATH - 1, 'a');
    GetPathParts(longest.c_str(), 0xF, out);
    EXPECT_EQ(std::string(out), longest);
}

// The second argument says whether a folder or a file is wanted, and a path of the other kind
// counts as missing.
TEST(PathExists, TellsFilesFromFolders)
{
    std::string folder = "path_exists_dir";
    ::mkdir(folder.c_str(), 0755);
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // checks begin.
    std::ofstream(folder + "/File.txt") << "x";
    struct Case {
        std::string path;
        int wantFolder;
        int result;
    };
    const Case cases[] = {
        {folder + "/File.txt", 0, 1},
        {folder + "\\file.TXT", 0, 1},  // Windows form, any case
        {folder + "/File.txt", 1, 0},
        {folder, 1, 1},
        {folder, 0, 0},
        {folder + "/missing", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathExists(c.path.c_str(), c.wantFolder), c.result) << c.path << " " << c.wantFolder;
    EXPECT_EQ(PathExists(nullptr, 0), 0);
    // The file has to go first, because rmdir removes only empty folders.
    std::remove((folder + "/File.txt").c_str());
    ::rmdir(folder.c_str());
}

// A length of -1 copies the whole text, cut to fit with a closing zero: size 4 leaves "abc" plus
// the zero. Any other length tested follows strncpy, so the result may have no closing zero.
TEST(CopyText, NeverWritesPastTheDestination)
{
    char out[8];
    std::memset(out, '#', sizeof out);
    CopyText(out, 4, "abcdef", -1);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(out[4], '#');

    std::memset(out, '#', sizeof out);
    CopyText(out, sizeof out, "abc", -1);
    EXPECT_STREQ(out, "abc");

    // strncpy rules: exactly length bytes, no zero when the source is longer.
    std::memset(out, '#', sizeof out);
    CopyText(out, sizeof out, "abcdef", 3);
    EXPECT_EQ(std::string(out, 4), "abc#");
    std::memset(out, '#', sizeof out);
    // The source is shorter than the length, so the rest is filled with zeros: two letters, two
    // zeros, and the fifth byte untouched.
    CopyText(out, sizeof out, "ab", 4);
    EXPECT_EQ(std::string(out, 5), std::string("ab\0\0#", 5));
    std::memset(out, '#', sizeof out);
    // The destination size wins over the length: of the 100 bytes asked for, just 3 are written.
    CopyText(out, 3, "abcdef", 100);
    EXPECT_EQ(std::string(out, 4), "abc#");

    CopyText(nullptr, 4, "x", -1);
    std::memset(out, '#', sizeof out);
    CopyText(out, sizeof out, nullptr, -1);
    CopyText(out, 0, "x", -1);
    EXPECT_EQ(out[0], '#');
}

// Blanks are spaces only, so tabs and line ends stay. The result must be read through the returned
// pointer.
TEST(TrimBlanks, RemovesOnlyBlanksOnBothSides)
{
    struct Case {
        const char* in;
        const char* want;
    };
    for (Case c : {Case{"  x y  ", "x y"}, Case{"    ", ""}, Case{"", ""}, Case{"\tx\n", "\tx\n"},
                   Case{" a", "a"}, Case{"a ", "a"}}) {
        char text[32];
        std::strcpy(text, c.in);
        EXPECT_STREQ(TrimBlanks(text), c.want) << '"' << c.in << '"';
    }
    EXPECT_EQ(TrimBlanks(nullptr), nullptr);
}

// At most c.most parts are cut, and rest points behind the last bar used. "a|b|" with 2 leaves an
// empty rest, since a part still follows the second bar, while null means that the text is used
// up. An empty text counts as one empty part.
TEST(SplitBarList, CutsAtBarsAndReportsTheRest)
{
    struct Case {
        const char* text;
        int most;
        std::vector<std::string> parts;
        const char* rest;  // null: used up
    };
    const Case cases[] = {
        {"x|y|z", 2, {"x", "y"}, "z"},
        {"x|y|z", 5, {"x", "y", "z"}, nullptr},
        {"x||y", 5, {"x", "", "y"}, nullptr},
        {"", 3, {""}, nullptr},
        {"a|", 3, {"a", ""}, nullptr},
        {"a|b|", 2, {"a", "b"}, ""},
        {"abc", 0, {}, "abc"},
    };
    for (const Case& c : cases) {
        char text[64];
        std::strcpy(text, c.text);
        char* parts[8] = {};
        // Starts out non-null, so the null expected for a used-up text must come from SplitBarList
        // itself.
        char* rest = text;
        int count = SplitBarList(text, parts, c.most, &rest);
        ASSERT_EQ(count, static_cast<int>(c.parts.size())) << c.text << " most " << c.most;
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(parts[i], c.parts[static_cast<std::size_t>(i)]) << c.text;
        if (c.rest)
            EXPECT_STREQ(rest, c.rest) << c.text;
        else
            EXPECT_EQ(rest, nullptr) << c.text;
    }
    char* parts[2];
    char* rest = nullptr;
    EXPECT_EQ(SplitBarList(nullptr, parts, 2, &rest), 0);
}

// A scheme counts only at the very start with a name before "://", so an address inside a query
// does not stop the prefix. Upper case in an existing scheme is kept.
TEST(EnsureHttpPrefix, AddsThePrefixOnlyWithoutAScheme)
{
    struct Case {
        const char* in;
        const char* want;
    };
    const Case cases[] = {
        {"HTTP://a.example/x", "HTTP://a.example/x"},
        {"https://a.example", "https://a.example"},
        {"ftp://files.example", "ftp://files.example"},
        {"a.example/page", "http://a.example/page"},
        {"a.example/go?u=http://b", "http://a.example/go?u=http://b"},
        {"://x", "http://://x"},
        {"", "http://"},
    };
    for (const Case& c : cases) {
        std::string url = c.in;
        EnsureHttpPrefix(url);
        EXPECT_EQ(url, c.want) << c.in;
    }
}

// The text already in out is kept, and each byte adds two digits, with a leading zero where
// needed. A count of 0 or less adds nothing.
TEST(HexEncode, AppendsLowerCaseDigits)
{
    const unsigned char bytes[] = {0x00, 0x1A, 0xFF};
    std::string out = "id:";
    HexEncode(bytes, 3, &out);
    EXPECT_EQ(out, "id:001aff");
    HexEncode(bytes, 0, &out);
    HexEncode(bytes, -1, &out);
    EXPECT_EQ(out, "id:001aff");
    EXPECT_EQ(FormatInt(-42), "-42");
}

// A threshold belongs to the higher title: 26214400 reaches the top one and 26214399 does not. The
// smallest int is written as a subtraction because 2147483648 does not fit in an int.
TEST(WealthTitle, TakesTheFirstThresholdReached)
{
    struct Case {
        int amount;
        const char* title;
    };
    const Case cases[] = {
        {100, "临时工"},          {99, "待业"},       {0, "待业"},       {-1, "负债"},
        {26214400, "世界首富"},   {26214399, "超级大富豪"}, {2147483647, "世界首富"},
        {-2147483647 - 1, "负债"}, {12800, "副总经理"}, {409599, "董事"},
    };
    for (const Case& c : cases) {
        char out[16] = {};
        EXPECT_STREQ(WealthTitle(c.amount, out), c.title) << c.amount;
    }
}

// Red is the low byte of a COLORREF, so "255 128 0" is 0x0080FF. Missing values repeat the last
// one given, and each value keeps its low 8 bits: 256 becomes 0 and -1 becomes 255. Empty or null
// text returns the default.
TEST(ParseRgbText, ReadsRedGreenBlue)
{
    struct Case {
        const char* text;
        COLORREF want;
    };
    const Case cases[] = {
        {"255 128 0", 0x0080FF},
        {"10 20", RGB(10, 20, 20)},
        {"128", RGB(128, 128, 128)},
        {"1   2   3", RGB(1, 2, 3)},
        {"256 -1 0", RGB(0, 255, 0)},
        {"", 0x123456},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseRgbText(c.text, 0x123456), c.want) << c.text;
    EXPECT_EQ(ParseRgbText(nullptr, 7), 7u);
}

// The buffers hold 30 digits and the closing zero. 30 hex digits are 120 bits, so two equal random
// ids are not to be expected by chance.
TEST(RandomIds, FillOnlyEmptyTextsWithThirtyHexDigits)
{
    char kept[31] = "stored";
    EXPECT_EQ(FillRandomIdIfEmpty(kept), 0);
    EXPECT_STREQ(kept, "stored");

    char a[31] = {}, b[31] = {};
    ASSERT_EQ(FillRandomIdIfEmpty(a), 1);
    ASSERT_EQ(FillRandomIdIfEmpty(b), 1);
    EXPECT_EQ(std::strlen(a), 30u);
    EXPECT_EQ(std::string(a).find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_STRNE(a, b);

    unsigned char big[1000] = {};
    EXPECT_EQ(FillRandomBytes(big, sizeof big), 1);
    EXPECT_EQ(FillRandomBytes(nullptr, 4), 0);
}

// IntLog2 rounds down, so 1000 gives 9 because 512 <= 1000 < 1024, and values below 1 give 0.
// PowerOfTwo holds its exponent between 0 and 30, as 1 << 31 would not fit in an int.
TEST(Bits, LogAndPowerOfTwoStayInRange)
{
    struct Case {
        int n;
        int log2;
        int power;
    };
    const Case cases[] = {
        {-5, 0, 1}, {0, 0, 1}, {1, 0, 2}, {2, 1, 4}, {3, 1, 8}, {10, 3, 1024},
        {30, 4, 1 << 30}, {31, 4, 1 << 30}, {1000, 9, 1 << 30}, {1024, 10, 1 << 30},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntLog2(c.n), c.log2) << c.n;
        EXPECT_EQ(PowerOfTwo(c.n), c.power) << c.n;
    }
    EXPECT_EQ(IntLog2(2147483647), 30);
}

TEST(OsVersionBits, ReportTheNtLineSoConnectTimesAreRead)
{
    // Starts at a value that fails both checks below if nothing is written... 123 passes the
    // first, so the exact comparison is the one that catches it.
    unsigned bits = 123;
    ASSERT_EQ(GetOsVersionBits(&bits), 1);
    EXPECT_GE(bits, 16u);
    EXPECT_EQ(bits, 0x10000000u | 0x20000u);
    EXPECT_EQ(GetOsVersionBits(nullptr), 0);
}

}  // namespace
