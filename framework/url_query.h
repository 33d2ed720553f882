// Adding a query text to a web address.
#pragma once
#include <string>

// The URL followed by "?" (when it has no query yet) or "&" and the query;
// the URL unchanged for an empty query. A fragment ("#...") stays at the end,
// so the query lands before it and a '?' inside the fragment does not count.
std::string AppendUrlQuery(const std::string& url, const std::string& query);
