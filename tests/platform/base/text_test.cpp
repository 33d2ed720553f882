#include "platform/base/text.h"

#include <gtest/gtest.h>

namespace {

// Literals are GBK at run time; the UTF-8 form is spelled out in bytes.
TEST(Text, GbkRoundTrip)
{
    std::string gbk = "正在连接游戏服务器......";
    std::string utf8 = platform::GbkToUtf8(gbk);
    EXPECT_EQ(utf8.substr(0, 6), "\xE6\xAD\xA3\xE5\x9C\xA8");  // 正在
    EXPECT_EQ(platform::Utf8ToGbk(utf8), gbk);
    EXPECT_EQ(platform::GbkToUtf8("plain ascii"), "plain ascii");
    EXPECT_EQ(platform::GbkToUtf8(""), "");
}

TEST(Text, BrokenInputNeverFails)
{
    std::string cutGbk = std::string("ab") + "\xD5";  // a lead byte without its trail
    EXPECT_EQ(platform::GbkToUtf8(cutGbk), "ab?");
    EXPECT_EQ(platform::Utf8ToGbk("a\xFF" "b"), "a?b");
    EXPECT_EQ(platform::Utf8ToGbk("a\xE6\xAD"), "a??");
}

}  // namespace
