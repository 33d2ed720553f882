/*
 * Judges web addresses by their host. WebLinkHost does the parsing for the other functions, and
 * its empty result means "not acceptable" to each of them. PlatformHosts builds its list through
 * the same function, so IsLinkOnHosts can compare plain lower-case texts.
 */
#include "framework/web_links.h"

#include <QString>
#include <QUrl>

#include "brx/utilities.h"
#include "framework/game_app.h"
#include "framework/gbk_text.h"
#include "platform/base/ini_file.h"
#include "platform/base/process.h"
#include "platform/core/qt_text.h"

bool IsOpenableWebLink(const std::string& url) { return platform::IsWebAddress(url) && !WebLinkHost(url).empty(); }

std::string WebLinkHost(const std::string& url)
{
    if (!platform::IsWebAddress(url))
        return {};
    const QUrl parsed(platform::ToQString(url), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return parsed.host(QUrl::FullyEncoded).toLower().toStdString();
}

bool IsLinkOnHosts(const std::string& url, const std::vector<std::string>& hosts)
{
    const std::string host = WebLinkHost(url);
    if (host.empty())
        return false;
    for (const std::string& own : hosts) {
        // An empty entry would otherwise match a host that ends in a dot.
        if (own.empty())
            continue;
        if (host == own)
            return true;
        // The dot test keeps to whole labels: for "a.com", "x.a.com" matches and "xa.com" does
        // not.
        if (host.size() > own.size() && host.compare(host.size() - own.size(), own.size(), own) == 0 &&
            host[host.size() - own.size() - 1] == '.')
            return true;
    }
    return false;
}

std::vector<std::string> PlatformHosts(CGameApp& app)
{
    std::vector<std::string> hosts;
    auto add = [&](std::string address) {
        // The prefix comes first because WebLinkHost yields nothing without an http or https
        // scheme; addresses that still give no host are left out.
        EnsureHttpPrefix(address);
        const std::string host = WebLinkHost(address);
        if (!host.empty())
            hosts.push_back(host);
    };
    const BYTE* room = app.GetRoomBlock();
    add(FieldText(reinterpret_cast<const char*>(room + kRoomWebBase), kRoomTextSize));
    add(app.GetNotifyBaseUrl());
    char home[260] = {};
    GetPrivateProfileString("WEB", "Home", "", home, sizeof home, app.GetProductIniPath().c_str());
    add(home);
    return hosts;
}
