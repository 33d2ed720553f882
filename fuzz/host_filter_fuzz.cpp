// Addresses and host lists for the web views' filter, checked for false
// accepts: when the filter lets an http address through, the host a browser
// takes from it (a second, tolerant parse of the whole address) must be one
// the list allows by the same rules. The list also goes through its file form.
#include <QRegularExpression>
#include <QUrl>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "brx/controls/allowed_hosts.h"
#include "fuzz/fuzz_input.h"
#include "platform/core/qt_text.h"

namespace {

const HostListKey kKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// The host of the whole address as a browser reads it (backslashes are
// slashes in http addresses), lower-cased, with its port; empty when the
// tolerant parser cannot make sense of it either.
std::string BrowserHost(std::string_view url)
{
    QString text = platform::ToQString(url);
    text.replace('\\', '/');
    const QUrl parsed(text, QUrl::TolerantMode);
    if (!parsed.isValid() || parsed.scheme().toLower() != "http" || parsed.host().isEmpty())
        return {};
    QString host = parsed.host(QUrl::FullyEncoded).toLower();
    // Brackets as the address has them: behind the user information.
    QString authority = text.mid(text.indexOf(QLatin1String("//")) + 2);
    authority = authority.left(authority.indexOf(QRegularExpression(QStringLiteral("[/?#]"))));
    authority = authority.mid(authority.lastIndexOf('@') + 1);
    if (host.contains(':') || authority.startsWith('['))
        host = '[' + host + ']';
    if (parsed.port() != -1)
        host += ':' + QString::number(parsed.port());
    return host.toStdString();
}

// The list's rules, written out again: the whole host, the host without its
// first label, its last two labels; only entries that name something count.
bool RulesAllow(const std::string& host, const std::vector<std::string>& list)
{
    const auto listed = [&list](const std::string& name) {
        for (const std::string& entry : list)
            if (!entry.empty() && entry == name)
                return true;
        return false;
    };
    if (host.empty())
        return false;
    if (listed(host))
        return true;
    const size_t first = host.find('.');
    if (first == std::string::npos)
        return false;
    if (listed(host.substr(first + 1)))
        return true;
    const size_t last = host.rfind('.');
    if (last == first || last == 0)
        return false;
    const size_t secondLast = host.rfind('.', last - 1);
    return secondLast != std::string::npos && listed(host.substr(secondLast + 1));
}

// A bracketed host is an IP address; as a domain it names nothing.
bool BracketedDomain(const std::string& host)
{
    return !host.empty() && host.front() == '[' && host.find(':') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const std::string url(in.Text());
    std::vector<std::string> list;
    while (in.Left() && list.size() < 8)
        list.emplace_back(in.Text().substr(0, kHostRecordSize - 1));

    bool isHttp = false;
    const std::string host = FilterHostOfUrl(url, &isHttp);
    const bool accepted = IsHostInList(host, isHttp, list);
    if (accepted && isHttp) {
        const std::string browser = BrowserHost(url);
        fuzz::Check(RulesAllow(host, list), "a host accepted that the list's rules do not allow");
        fuzz::Check(browser.empty() || (RulesAllow(browser, list) && !BracketedDomain(browser)),
                    "an address accepted for a host a browser would reach and the list does not allow");
    }

    // The same list as a file, read back lower-cased.
    static const std::string path = fuzz::ScratchPath("host-filter-fuzz");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (const std::string& entry : list) {
            const auto record = EncodeAllowedHostRecord(entry, kKey);
            out.write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
        }
    }
    IsUrlAllowedByList(url, path, kKey);
    return 0;
}
