#include "brx/controls/allowed_hosts.h"

#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "brx/aes_cipher.h"
#include "platform/base/paths.h"
#include "platform/core/qt_text.h"

namespace {

void LowerAscii(std::string* text)
{
    for (size_t i = 0; i < text->size(); ++i) {
        unsigned char c = static_cast<unsigned char>((*text)[i]);
        if (c >= 0x81 && c <= 0xFE && i + 1 < text->size()) {
            ++i;  // a double-byte character stays as it is
            continue;
        }
        if (c >= 'A' && c <= 'Z')
            (*text)[i] = static_cast<char>(c - 'A' + 'a');
    }
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (a != prefix[i])
            return false;
    }
    return true;
}

// An empty entry (a record whose text starts with its terminator) names no
// host: it must not match the empty rest of a one-label host such as "evil.".
bool Listed(const std::string& host, const std::vector<std::string>& list)
{
    for (const std::string& entry : list)
        if (!entry.empty() && entry == host)
            return true;
    return false;
}

// The host part of an authority: behind any user information.
std::string_view HostPartOf(std::string_view authority)
{
    const size_t at = authority.rfind('@');
    return at == std::string_view::npos ? authority : authority.substr(at + 1);
}

// Only an IPv6 address may stand in brackets: hex digits, colons and the dots
// of an embedded IPv4 address (QUrl has checked the form itself).
bool IsIpv6Literal(const QString& host)
{
    if (!host.contains(':'))
        return false;
    for (QChar c : host)
        if (!(c.isDigit() || (c >= 'a' && c <= 'f') || c == ':' || c == '.'))
            return false;
    return true;
}

bool ReadWhole(int fd, BYTE* out, size_t size)
{
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, out + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

HostListKey DefaultHostListKey()
{
    // Built byte by byte where it is used, so that it is not one searchable
    // block in the program; only a default: the views take the key from their
    // settings.
    HostListKey key{};
    key[0] = 0x5A;
    key[1] = 0x69;
    key[2] = 0x50;
    key[3] = 0x61;
    key[4] = 0x69;
    key[5] = 0x48;
    key[6] = 0x6F;
    key[7] = 0x73;
    key[8] = 0x74;
    key[9] = 0x4C;
    key[10] = 0x69;
    key[11] = 0x73;
    key[12] = 0x74;
    key[13] = 0x31;
    key[14] = 0x36;
    key[15] = 0x42;
    return key;
}

int LoadAllowedHostList(const std::string& path, const HostListKey& key, std::vector<std::string>* list)
{
    int fd = open(platform::NativePath(path.c_str()).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    AesCipher cipher;
    cipher.SetKey(key.data(), 128);
    BYTE record[kHostRecordSize];
    while (ReadWhole(fd, record, sizeof record)) {
        BYTE plain[kHostRecordSize] = {};
        cipher.DecryptBlocks(record, plain, kHostRecordSize / AesCipher::kBlockSize);
        // A record without a zero byte is cut at the record's end, not read on.
        std::string host(reinterpret_cast<const char*>(plain), strnlen(reinterpret_cast<const char*>(plain), sizeof plain));
        LowerAscii(&host);
        list->push_back(std::move(host));
        std::memset(plain, 0, sizeof plain);
    }
    close(fd);
    return static_cast<int>(list->size());
}

std::array<BYTE, kHostRecordSize> EncodeAllowedHostRecord(std::string_view host, const HostListKey& key)
{
    std::array<BYTE, kHostRecordSize> record{};
    std::memcpy(record.data(), host.data(), std::min<size_t>(host.size(), kHostRecordSize - 1));
    AesCipher cipher;
    cipher.SetKey(key.data(), 128);
    cipher.EncryptBlocks(record.data(), record.data(), kHostRecordSize / AesCipher::kBlockSize);
    return record;
}

std::string FilterHostOfUrl(std::string_view url, bool* isHttp)
{
    *isHttp = false;
    if (!StartsWithNoCase(url, "http://")) {
        std::string head(url.substr(0, url.find('/')));
        LowerAscii(&head);
        return head;
    }
    // Only the authority decides, and it ends where a browser ends it (also at
    // a backslash); the strict parser then takes it apart, so that what follows
    // it (a blank or '|' in a path) cannot make an allowed host unparsable.
    std::string_view rest = url.substr(7);
    std::string_view authority = rest.substr(0, rest.find_first_of("/\\?#"));
    // The address is the program's GBK text: read as such, and refused when it
    // is not GBK at all (bytes that would name another host once decoded).
    const QString decoded = platform::ToQString(authority);
    if (platform::FromQString(decoded) != authority)
        return {};
    QUrl parsed(QStringLiteral("http://") + decoded, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return {};
    QString host = parsed.host(QUrl::FullyEncoded).toLower();
    const bool bracketed = HostPartOf(authority).substr(0, 1) == "[";
    if (bracketed != IsIpv6Literal(host))
        return {};  // "[v1.good.com]" is no subdomain of good.com
    *isHttp = true;
    if (bracketed)
        host = '[' + host + ']';
    if (parsed.port() != -1)
        host += ':' + QString::number(parsed.port());
    return host.toStdString();
}

bool IsHostInList(const std::string& host, bool isHttp, const std::vector<std::string>& list)
{
    if (host.empty())
        return false;
    if (Listed(host, list))
        return true;
    if (!isHttp)
        return false;
    size_t firstDot = host.find('.');
    if (firstDot == std::string::npos)
        return false;
    if (Listed(host.substr(firstDot + 1), list))
        return true;
    size_t lastDot = host.rfind('.');
    if (lastDot == firstDot)
        return false;  // one dot: the last two labels are the whole host, already checked
    size_t secondLast = host.rfind('.', lastDot - 1);
    return Listed(host.substr(secondLast + 1), list);
}

bool IsUrlAllowedByList(std::string_view url, const std::string& listPath, const HostListKey& key)
{
    bool isHttp = false;
    std::string host = FilterHostOfUrl(url, &isHttp);
    if (host.empty())
        return false;
    if (!isHttp && StartsWithNoCase(host, "javascript:"))
        return true;
    std::vector<std::string> list;
    list.reserve(10);
    if (LoadAllowedHostList(listPath, key, &list) == 0)
        return false;
    return IsHostInList(host, isHttp, list);
}
