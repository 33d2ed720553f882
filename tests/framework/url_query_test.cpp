// Adding a query to web addresses, with and without a query or a fragment.
#include "framework/url_query.h"

#include <gtest/gtest.h>

namespace {

TEST(AppendUrlQuery, AddsTheQueryBeforeAnyFragment)
{
    struct Case {
        const char* url;
        const char* query;
        const char* expected;
    };
    // The query is joined with ? or, where the address already has one, with &. An empty query
    // adds nothing, not even the separator. A ? behind the # belongs to the fragment and does not
    // count: page#a?b becomes page?uid=5#a?b.
    const Case cases[] = {
        {"http://a.example/page", "uid=5", "http://a.example/page?uid=5"},
        {"http://a.example/page?x=1", "uid=5", "http://a.example/page?x=1&uid=5"},
        {"http://a.example/page", "", "http://a.example/page"},
        {"http://a.example/page?x=1#top", "", "http://a.example/page?x=1#top"},
        {"http://a.example/page#top", "uid=5", "http://a.example/page?uid=5#top"},
        {"http://a.example/page?x=1#top", "uid=5", "http://a.example/page?x=1&uid=5#top"},
        {"http://a.example/page#a?b", "uid=5", "http://a.example/page?uid=5#a?b"},
        {"", "uid=5", "?uid=5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppendUrlQuery(c.url, c.query), c.expected) << c.url << " + " << c.query;
}

}  // namespace
