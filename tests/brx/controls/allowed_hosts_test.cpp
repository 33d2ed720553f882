#include "brx/controls/allowed_hosts.h"

#include "brx/aes_cipher.h"

#include <gtest/gtest.h>

#include "tests/support/param_names.h"

#include <algorithm>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

void WriteList(const std::string& path, const std::vector<std::string>& hosts, const HostListKey& key,
               size_t trailingBytes = 0)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string& h : hosts) {
        auto record = EncodeAllowedHostRecord(h, key);
        out.write(reinterpret_cast<const char*>(record.data()), record.size());
    }
    out << std::string(trailingBytes, 'x');
}

struct UrlCase {
    const char* url;
    bool allowed;
};

// One list per process: the table's cases may run side by side.
const std::string& ListFile()
{
    static const std::string name = "hosts-" + std::to_string(getpid()) + ".bin";
    return name;
}

class HostFilterTable : public testing::TestWithParam<UrlCase> {
protected:
    static void SetUpTestSuite()
    {
        WriteList(ListFile(),
                  {"www.Game.example.com", "ads.example.net", "single", "https:", "shop.test:8080", "", "[::1]"},
                  DefaultHostListKey(), 17);
    }
};

TEST_P(HostFilterTable, AllowsOnlyListedHosts)
{
    EXPECT_EQ(IsUrlAllowedByList(GetParam().url, ListFile(), DefaultHostListKey()), GetParam().allowed)
        << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostFilterTable,
    testing::Values(
        UrlCase{"http://www.game.example.com/index.html", true},   // whole host
        UrlCase{"HTTP://WWW.GAME.EXAMPLE.COM/", true},               // any case
        UrlCase{"http://x.ads.example.net/a", true},                 // without its first label
        UrlCase{"http://a.b.ads.example.net/", false},               // neither rule: last two labels is example.net
        UrlCase{"http://ads.example.net", true},
        UrlCase{"http://single/", true},
        UrlCase{"http://other/", false},
        UrlCase{"http://game.example.com/", false},
        UrlCase{"http://shop.test:8080/x", true},                    // the port is part of the host
        UrlCase{"http://shop.test/x", false},
        UrlCase{"https://www.game.example.com/", true},              // host "https:" is listed
        UrlCase{"ftp://www.game.example.com/", false},
        UrlCase{"javascript:void(0)", true},
        UrlCase{"JavaScript:alert(1)", true},
        UrlCase{"", false},
        UrlCase{"http:///path", false},
        // What a browser would really open decides, not the text before '/'.
        UrlCase{"http://evil?.ads.example.net/", false},
        UrlCase{"http://evil#.ads.example.net/", false},
        UrlCase{"http://x.ads.example.net@evil.org/", false},
        UrlCase{"http://evil.org\\.ads.example.net/", false},
        UrlCase{"data:x.ads.example.net", false},
        UrlCase{"http://evil.org\\@ads.example.net/", false},  // a browser ends the host at the backslash
        // Characters after the host that a strict parser refuses do not matter.
        UrlCase{"http://ads.example.net/a b|c^?q=%zz", true},
        UrlCase{"http://shop.test:8080?x", true},
        UrlCase{"http://ads example.net/", false},
        // An empty entry names nothing, not the empty rest of "evil.".
        UrlCase{"http://evil./", false},
        UrlCase{"http://evil/", false},
        // GBK is read as GBK: a lead byte joins the next letter into another host.
        UrlCase{"http://\xAD" "ads.example.net/", false},
        UrlCase{"http://\xFF" "ads.example.net/", false},  // not GBK at all
        // Brackets hold an IPv6 address, nothing else.
        UrlCase{"http://[v1.ads.example.net]/", false},
        UrlCase{"http://[::1]/", true},
        UrlCase{"http://[::2]/", false}),
    [](const testing::TestParamInfo<UrlCase>& info) { return test_names::Readable(info.param.url, info.index); });

TEST(HostFilter, RefusesEverythingWithoutAReadableList)
{
    EXPECT_FALSE(IsUrlAllowedByList("http://www.game.example.com/", "no-such-file.bin", DefaultHostListKey()));
    WriteList("empty.bin", {}, DefaultHostListKey(), 63);
    EXPECT_FALSE(IsUrlAllowedByList("http://www.game.example.com/", "empty.bin", DefaultHostListKey()));
    EXPECT_TRUE(IsUrlAllowedByList("javascript:x", "no-such-file.bin", DefaultHostListKey()));
}

TEST(HostFilter, KeyIsASettingNotAConstant)
{
    HostListKey other = DefaultHostListKey();
    other[3] ^= 0x55;
    WriteList("other-key.bin", {"site.example.com"}, other);
    EXPECT_TRUE(IsUrlAllowedByList("http://site.example.com/", "other-key.bin", other));
    EXPECT_FALSE(IsUrlAllowedByList("http://site.example.com/", "other-key.bin", DefaultHostListKey()));
}

TEST(HostFilter, LoadsRecordsLowerCasedAndStopsAtAShortPiece)
{
    WriteList("load.bin", {"A.Example.COM", std::string(70, 'h')}, DefaultHostListKey(), 10);
    std::vector<std::string> list{"kept"};
    EXPECT_EQ(LoadAllowedHostList("load.bin", DefaultHostListKey(), &list), 3);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1], "a.example.com");
    EXPECT_EQ(list[2], std::string(63, 'h'));
}

TEST(HostFilter, ReadsAListWrittenByAnotherAesTool)
{
    // "ads.example.com" and "Shop.Example.NET", each zero-padded to 64 bytes,
    // enciphered with AES-128-ECB (no padding) under the key 00 01 .. 0f by an
    // independent tool, then a short trailing piece.
    const unsigned char file[] = {
        0xcc, 0x17, 0x1c, 0x7a, 0xe4, 0x7e, 0x84, 0xdf, 0xe3, 0x10, 0x02, 0xb8, 0xb7, 0x8d, 0x19, 0xb3,
        0xc6, 0xa1, 0x3b, 0x37, 0x87, 0x8f, 0x5b, 0x82, 0x6f, 0x4f, 0x81, 0x62, 0xa1, 0xc8, 0xd8, 0x79,
        0xc6, 0xa1, 0x3b, 0x37, 0x87, 0x8f, 0x5b, 0x82, 0x6f, 0x4f, 0x81, 0x62, 0xa1, 0xc8, 0xd8, 0x79,
        0xc6, 0xa1, 0x3b, 0x37, 0x87, 0x8f, 0x5b, 0x82, 0x6f, 0x4f, 0x81, 0x62, 0xa1, 0xc8, 0xd8, 0x79,
        0xfa, 0x51, 0xf0, 0x73, 0xca, 0x5b, 0x5e, 0xee, 0x72, 0xf3, 0x01, 0x64, 0xaa, 0x44, 0x51, 0xd2,
        0xc6, 0xa1, 0x3b, 0x37, 0x87, 0x8f, 0x5b, 0x82, 0x6f, 0x4f, 0x81, 0x62, 0xa1, 0xc8, 0xd8, 0x79,
        0xc6, 0xa1, 0x3b, 0x37, 0x87, 0x8f, 0x5b, 0x82, 0x6f, 0x4f, 0x81, 0x62, 0xa1, 0xc8, 0xd8, 0x79,
        0xc6, 0xa1, 0x3b, 0x37, 0x87, 0x8f, 0x5b, 0x82, 0x6f, 0x4f, 0x81, 0x62, 0xa1, 0xc8, 0xd8, 0x79,
        'x',  'y',  'z'};
    std::ofstream("foreign.bin", std::ios::binary).write(reinterpret_cast<const char*>(file), sizeof file);
    HostListKey key{};
    for (int i = 0; i < 16; ++i)
        key[static_cast<size_t>(i)] = static_cast<BYTE>(i);
    std::vector<std::string> list;
    EXPECT_EQ(LoadAllowedHostList("foreign.bin", key, &list), 2);
    EXPECT_EQ(list, (std::vector<std::string>{"ads.example.com", "shop.example.net"}));
    EXPECT_TRUE(IsUrlAllowedByList("http://www.shop.example.net/", "foreign.bin", key));
    // And our own records are what that tool would write.
    auto record = EncodeAllowedHostRecord("ads.example.com", key);
    EXPECT_TRUE(std::equal(record.begin(), record.end(), file));
}

TEST(HostFilter, RecordWithoutZeroByteIsCutAtItsEnd)
{
    std::array<BYTE, kHostRecordSize> record;
    record.fill('q');
    AesCipher cipher;
    cipher.SetKey(DefaultHostListKey().data(), 128);
    cipher.EncryptBlocks(record.data(), record.data(), kHostRecordSize / AesCipher::kBlockSize);
    std::ofstream("nozero.bin", std::ios::binary).write(reinterpret_cast<const char*>(record.data()), record.size());
    std::vector<std::string> list;
    EXPECT_EQ(LoadAllowedHostList("nozero.bin", DefaultHostListKey(), &list), 1);
    EXPECT_EQ(list[0], std::string(64, 'q'));
}

}  // namespace
