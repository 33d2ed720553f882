/*
 * Cuts the address at its first '#' before choosing the separator: "a?b#c" with the query "d"
 * becomes "a?b&d#c".
 */
#include "framework/url_query.h"

std::string AppendUrlQuery(const std::string& url, const std::string& query)
{
    if (query.empty())
        return url;
    const std::size_t hash = url.find('#');
    const std::string base = url.substr(0, hash);
    const std::string fragment = hash == std::string::npos ? std::string() : url.substr(hash);
    return base + (base.find('?') == std::string::npos ? "?" : "&") + query + fragment;
}
