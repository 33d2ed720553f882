/*
 * Runs the HTML control against a local recording server and compares what the control was asked
 * to load with what reached the server. RecordingView keeps each navigation request along with the
 * verdict on it, and the server keeps the requests that arrive. Navigation is asynchronous, so
 * each test waits for a recorded event before it reads the records. The last two tests need no
 * window: one creates the view from its runtime class, the other counts the releases of a pointer
 * holder.
 */
#include "brx/controls/fix_html_view.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

#include "platform/gui/controls.h"
#include "tests/platform/web/recording_http_server.h"

// The browser engine frees some of its objects with a smaller static type than
// they were made with and leaves its own objects behind at exit (inside the
// engine's code); AddressSanitizer would stop the run on those.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0:detect_leaks=0"; }

namespace {

using test_web::RecordingServer;
using test_web::WaitFor;

class RecordingView : public CHtmlCtrl {
public:
    void OnBeforeNavigate2(const char* url, DWORD flags, const char* frame, std::vector<BYTE>& posted,
                           const char* headers, BOOL* cancel) override
    {
        // The base class runs first because it writes the host filter's verdict into *cancel;
        // recording before it would miss a refusal.
        CHtmlCtrl::OnBeforeNavigate2(url, flags, frame, posted, headers, cancel);
        // The body is copied by range, so zero bytes inside it survive. Null headers become an
        // empty string, since std::string must not be built from a null pointer.
        asked.push_back({url, std::string(posted.begin(), posted.end()), headers ? headers : "", *cancel != 0});
    }
    void OnDocumentComplete(const char*) override { ++completed; }
    struct Asked {
        std::string url, body, headers;
        bool cancelled;
    };
    std::vector<Asked> asked;
    int completed = 0;
};

class HtmlViewTest : public testing::Test {
protected:
    // The order matters: the static must exist under id 1001 before the view can look it up in the
    // host and take over its place.
    void SetUp() override
    {
        ASSERT_TRUE(host_.CreateEx(0, nullptr, "advert", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 200), nullptr, 0));
        ASSERT_TRUE(placeholder_.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 20, 210, 180), &host_, 1001));
        ASSERT_TRUE(view_.CreateOverStatic(1001, &host_));
        ASSERT_NE(view_.Browser(), nullptr);
    }
    void TearDown() override { host_.DestroyWindow(); }

    // Members are destroyed in reverse order, so the server declared first outlives the view that
    // talks to it.
    RecordingServer server_;
    CWnd host_;
    CStatic placeholder_;
    RecordingView view_;
};

TEST_F(HtmlViewTest, TakesThePlaceOfTheStatic)
{
    EXPECT_EQ(view_.GetDlgCtrlID(), 1001);
    RECT rect{};
    view_.GetWindowRect(&rect);
    // GetWindowRect gives screen coordinates; in host coordinates the result can be compared with
    // the rectangle the static was created with.
    host_.ScreenToClient(&rect);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right, 210);
    EXPECT_EQ(rect.bottom, 180);
    // With no control 4242 in the host there is no place to take, and creation reports failure.
    CHtmlCtrl missing;
    EXPECT_FALSE(missing.CreateOverStatic(4242, &host_));
}

TEST_F(HtmlViewTest, PostsMethodHeadersAndExactBody)
{
    // The zero byte sits inside the body on purpose. sizeof body - 1 drops only the literal's own
    // terminator, so 24 bytes must arrive, "tail" included.
    const char body[] = "user=%D5%C5&sign=a1\0tail";
    view_.NavigatePost(server_.Url("/advert.asp").c_str(), 0, nullptr,
                       "Content-Type: application/x-www-form-urlencoded\r\nX-Game: kwtb\r\n", body, sizeof body - 1);
    ASSERT_TRUE(WaitFor([&] { return !server_.requests.empty(); }));
    const auto& r = server_.requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/advert.asp");
    EXPECT_TRUE(r.head.contains("X-Game: kwtb")) << r.head.constData();
    EXPECT_TRUE(r.head.contains("Content-Type: application/x-www-form-urlencoded"));
    EXPECT_EQ(r.body, QByteArray(body, sizeof body - 1));
    ASSERT_EQ(view_.asked.size(), 1u);
    EXPECT_EQ(view_.asked[0].body, std::string(body, sizeof body - 1));
    EXPECT_TRUE(WaitFor([&] { return view_.completed > 0; }));
}

TEST_F(HtmlViewTest, LengthZeroSendsUpToTheZeroByte)
{
    const char body[] = "a=1&b=2\0ignored";
    // With length 0 the body is measured as a C string: the 7 bytes of "a=1&b=2" go out and
    // "ignored" stays behind.
    view_.NavigatePost(server_.Url("/p").c_str(), 0, nullptr, nullptr, body, 0);
    ASSERT_TRUE(WaitFor([&] { return !server_.requests.empty(); }));
    EXPECT_EQ(server_.requests[0].method, "POST");
    EXPECT_EQ(server_.requests[0].body, "a=1&b=2");
}

TEST_F(HtmlViewTest, NoPostDataIsAGet)
{
    view_.NavigatePost(server_.Url("/g").c_str(), 0, nullptr, nullptr, nullptr, 0);
    ASSERT_TRUE(WaitFor([&] { return !server_.requests.empty(); }));
    EXPECT_EQ(server_.requests[0].method, "GET");
    EXPECT_TRUE(server_.requests[0].body.isEmpty());
}

TEST_F(HtmlViewTest, RefusedNavigationSendsNothing)
{
    const std::string host = "127.0.0.1:" + std::to_string(server_.Port());
    {
        // The inner scope closes the stream, so the record is on disk before the control looks at
        // the file. Truncating removes records left by an earlier run.
        std::ofstream list("allowed.bin", std::ios::binary | std::ios::trunc);
        // The only listed host is a different one, so the local server has to be refused.
        auto record = EncodeAllowedHostRecord("ads.example.com", DefaultHostListKey());
        list.write(reinterpret_cast<const char*>(record.data()), record.size());
    }
    view_.SetHostFilter(true, "allowed.bin");
    view_.NavigatePost(server_.Url("/refused").c_str(), 0, nullptr, nullptr, "x=1", 0);
    // Waits for the navigation callback rather than for the server, which must not see this
    // request.
    ASSERT_TRUE(WaitFor([&] { return !view_.asked.empty(); }));
    EXPECT_TRUE(view_.asked[0].cancelled);

    // The same server, allowed now: only this request ever arrives.
    {
        // Appending keeps the first record, so the host is found as the second one. SetHostFilter
        // isn't called again; the control has to notice the changed file by itself.
        std::ofstream list("allowed.bin", std::ios::binary | std::ios::app);
        auto record = EncodeAllowedHostRecord(host, DefaultHostListKey());
        list.write(reinterpret_cast<const char*>(record.data()), record.size());
    }
    view_.NavigatePost(server_.Url("/allowed").c_str(), 0, nullptr, nullptr, nullptr, 0);
    ASSERT_TRUE(WaitFor([&] { return !server_.requests.empty(); }));
    // Exactly one request shows that the refused one was not merely late.
    ASSERT_EQ(server_.requests.size(), 1u);
    EXPECT_EQ(server_.requests[0].path, "/allowed");
    EXPECT_FALSE(view_.asked.back().cancelled);
}

TEST_F(HtmlViewTest, FilterOffNeverReadsTheList)
{
    // The file doesn't exist. A direct check therefore refuses the URL, yet the navigation below
    // still goes through because the filter is off.
    view_.SetHostFilter(false, "no-such-list.bin");
    EXPECT_EQ(view_.IsAllowedUrl("http://127.0.0.1/"), 0);  // the check itself refuses without a list
    view_.NavigatePost(server_.Url("/free").c_str(), 0, nullptr, nullptr, nullptr, 0);
    ASSERT_TRUE(WaitFor([&] { return !server_.requests.empty(); }));
    EXPECT_EQ(server_.requests[0].path, "/free");
}

TEST(FixHtmlView, IsCreatedFromItsClassRecord)
{
    CObject* made = RUNTIME_CLASS(CFixHtmlView)->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CHtmlView)));
    auto* view = dynamic_cast<CFixHtmlView*>(made);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->HostFilterOn());  // nothing turns the filter on by itself
    // A view normally deletes itself when its window is destroyed; this one never had a window, so
    // the test must delete it.
    delete made;
}

TEST(ComPtrHolder, ReleasesOnce)
{
    // Static because the release function captures nothing and can't reach an ordinary local.
    static int released = 0;
    int object = 0;
    {
        // The inner scope ends the holder's life before the counter is read.
        ComPtrHolder holder;
        holder.Set(&object, [](void*) { ++released; });
        EXPECT_EQ(holder.Get(), &object);
    }
    EXPECT_EQ(released, 1);
}

}  // namespace
