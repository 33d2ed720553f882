// The allowed-host filter of the HTML views: a file of enciphered 64-byte
// records, each a host name, and the check of a URL's host against it.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"

using HostListKey = std::array<BYTE, 16>;

constexpr int kHostRecordSize = 64;

// The AES-128 key the list files are written with unless a setting names
// another one.
HostListKey DefaultHostListKey();

// Reads the list file (AES-128 ECB, 64-byte records, each a zero-terminated
// host). Entries are lower-cased and appended; a trailing piece shorter than
// a record ends the list. Returns the number of entries in the list, 0 when
// the file cannot be opened.
int LoadAllowedHostList(const std::string& path, const HostListKey& key, std::vector<std::string>* list);

// One record of a list file: the host (at most 63 bytes) enciphered with key.
std::array<BYTE, kHostRecordSize> EncodeAllowedHostRecord(std::string_view host, const HostListKey& key);

// The host a URL is filtered by. For an "http://" address this is the host a
// browser would connect to (taken by a URL parser, so "http://evil?.a.com/"
// is "evil"), lower-cased, with ":port" when one is given; *isHttp is set.
// For anything else it is the text before the first '/' (so "https:" for an
// HTTPS address), which only an exact list entry allows. Empty when the
// address cannot be parsed.
std::string FilterHostOfUrl(std::string_view url, bool* isHttp);

// The check against a loaded list: the whole host, the host without its first
// label, the last two labels. Non-HTTP hosts only by exact match.
bool IsHostInList(const std::string& host, bool isHttp, const std::vector<std::string>& list);

// The whole filter: "javascript:" is always allowed; an empty host, an empty or
// unreadable list refuse.
bool IsUrlAllowedByList(std::string_view url, const std::string& listPath, const HostListKey& key);
