#include "platform/web/html_view.h"

#include <gtest/gtest.h>

#include <QWebEnginePage>
#include <QWebEngineView>

#include <string>
#include <vector>

#include "tests/platform/web/recording_http_server.h"

// The browser engine's own sized frees and exit leaks are not this code's.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0:detect_leaks=0"; }

namespace {

using test_web::RecordingServer;
using test_web::WaitFor;

// Refuses every navigation whose address contains "blocked".
class GuardedView : public CHtmlView {
public:
    void OnBeforeNavigate2(const char* url, DWORD flags, const char*, std::vector<BYTE>& posted,
                           const char* headers, BOOL* cancel) override
    {
        asked.push_back({url, flags, std::string(posted.begin(), posted.end()), headers});
        if (std::string(url).find("blocked") != std::string::npos)
            *cancel = TRUE;
    }
    void PostNcDestroy() override {}  // a member of the test, not deleted with its window
    struct Asked {
        std::string url;
        DWORD flags;
        std::string body, headers;
    };
    std::vector<Asked> asked;
};

class HtmlViewHookTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host_.CreateEx(0, nullptr, "web", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(view_.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &host_, 5));
    }
    void TearDown() override { host_.DestroyWindow(); }
    RecordingServer server_;
    CWnd host_;
    GuardedView view_;
};

TEST_F(HtmlViewHookTest, HookSeesOwnNavigationsWithTheirDataAndHeaders)
{
    view_.Navigate(server_.Url("/a").c_str(), navNoHistory, nullptr, "X-One: 1\r\nbroken line\r\n: empty\r\n",
                   "k=v", 3);
    ASSERT_TRUE(WaitFor([&] { return !server_.requests.empty(); }));
    ASSERT_EQ(view_.asked.size(), 1u);
    EXPECT_EQ(view_.asked[0].flags, navNoHistory);
    EXPECT_EQ(view_.asked[0].body, "k=v");
    EXPECT_EQ(view_.asked[0].headers, "X-One: 1\r\nbroken line\r\n: empty\r\n");
    EXPECT_TRUE(server_.requests[0].head.contains("X-One: 1"));
    EXPECT_FALSE(server_.requests[0].head.contains("broken line"));
    EXPECT_TRUE(WaitFor([&] { return view_.GetLocationURL() == server_.Url("/a"); }));
}

TEST_F(HtmlViewHookTest, AnAddressWithoutPathStillCarriesItsData)
{
    std::string url = "http://127.0.0.1:" + std::to_string(server_.Port());
    view_.Navigate(url.c_str(), 0, nullptr, nullptr, "only=1", 0);
    ASSERT_TRUE(WaitFor([&] { return !server_.requests.empty(); }));
    EXPECT_EQ(server_.requests[0].body, "only=1");
    ASSERT_FALSE(view_.asked.empty());
    EXPECT_EQ(view_.asked[0].body, "only=1");
}

TEST_F(HtmlViewHookTest, ACancelledPageNavigationSendsNothing)
{
    // The page itself moves on to a refused address; once the hook refused
    // it, the page moves on to an allowed one, which the server then sees
    // right after the first page. The pages name an empty icon, so that the
    // browser's own icon request comes in between at no time.
    const std::string noIcon = "<link rel=\"icon\" href=\"data:,\">";
    server_.pages["/start"] = noIcon + "<script>location.href='/blocked';</script>";
    server_.pages["/next"] = noIcon + "<p>next</p>";
    view_.Navigate(server_.Url("/start").c_str());
    const auto askedBlocked = [&] {
        for (const auto& a : view_.asked)
            if (a.url.find("/blocked") != std::string::npos && a.body.empty())
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor(askedBlocked));
    view_.Browser()->page()->runJavaScript("location.href='/next'");
    ASSERT_TRUE(WaitFor([&] { return server_.requests.size() >= 2; }));
    ASSERT_EQ(server_.requests.size(), 2u);
    EXPECT_EQ(server_.requests[0].path, "/start");
    EXPECT_EQ(server_.requests[1].path, "/next");
}

}  // namespace
