/*
 * Reads and changes ini files by loading the whole file as lines, finding the section header and
 * then the key, and for a change saving every line again. Nothing is cached between calls, so each
 * read sees what is on disk at that moment. Both reading functions go through Lookup, while the
 * writer edits the loaded lines itself and hands them to Save. Paths are resolved before g_iniLock
 * is taken, and the lock is then held from the load to the end of the save. Section and key names
 * match without regard to case, and lines that are not touched keep their text.
 */
#include "platform/base/ini_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/base/paths.h"

namespace {

// Whole-file operations are serialised so that two writers in this process
// never lose each other's change.
std::mutex g_iniLock;

// Lines are held without their endings. Save puts lineEnd after each one, so a file with mixed
// endings comes out with one kind.
struct IniFile {
    std::vector<std::string> lines;
    std::string lineEnd = "\r\n";
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(std::string_view text)
{
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    return std::string(text.substr(b, e - b));
}

bool EqualNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// A name without any folder lives in the Windows folder, as on Windows.
std::string ResolveIniPath(const char* fileName)
{
    std::string name(fileName);
    if (name.find('\\') == std::string::npos && name.find('/') == std::string::npos) {
        char folder[MAX_PATH] = {};
        GetWindowsDirectory(folder, sizeof folder);
        name = std::string(folder) + "/" + name;
    }
    std::string native = platform::NativePath(name.c_str());
    std::string found = platform::FindFileNoCase(native);
    if (found != native)
        return found;
    // A file still to be made goes into the folder that matches without regard to case.
    size_t slash = native.rfind('/');
    // A bare name, or a file directly under the root, has no folder part to match.
    if (slash == std::string::npos || slash == 0)
        return native;
    return platform::FindFileNoCase(native.substr(0, slash)) + native.substr(slash);
}

// False means the file could not be opened; file then keeps its defaults, no lines and CRLF
// endings, from which the writer can start a new file.
bool Load(const std::string& path, IniFile& file)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    std::fclose(f);
    // LF is chosen only when the file holds no CRLF at all; a single CRLF keeps the default.
    if (text.find('\n') != std::string::npos && text.find("\r\n") == std::string::npos)
        file.lineEnd = "\n";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // For "a\r\nb" the first end is 2 and stop drops to 1, giving "a"; the last line "b" needs
        // no line break. A break at the very end adds no empty line.
        size_t stop = end;
        if (stop > start && text[stop - 1] == '\r')
            --stop;
        file.lines.push_back(text.substr(start, stop - start));
        start = end + 1;
    }
    return true;
}

// Text after the bracket is ignored, so "[ Main ] x" names "Main". "[]" is a header with an empty
// name, which differs from no header at all.
std::optional<std::string> SectionName(const std::string& line)
{
    std::string t = Trim(line);
    if (t.size() < 2 || t[0] != '[')
        return std::nullopt;
    size_t close = t.find(']');
    if (close == std::string::npos)
        return std::nullopt;
    return Trim(std::string_view(t).substr(1, close - 1));
}

// Splits "key = value"; false for lines that hold no key.
bool KeyValue(const std::string& line, std::string& key, std::string& value)
{
    // The first '=' splits, so "a=b=c" has the value "b=c". A line ";a=1" gets the key ";a" and so
    // does not match "a".
    size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    key = Trim(std::string_view(line).substr(0, eq));
    value = Trim(std::string_view(line).substr(eq + 1));
    return true;
}

// Index of the section's header line, or -1.
long FindSection(const IniFile& file, const char* section)
{
    for (size_t i = 0; i < file.lines.size(); ++i) {
        auto name = SectionName(file.lines[i]);
        if (name && EqualNoCase(*name, section))
            return static_cast<long>(i);
    }
    return -1;
}

// One past the section's last line (the next header or the end).
size_t SectionEnd(const IniFile& file, size_t header)
{
    size_t i = header + 1;
    while (i < file.lines.size() && !SectionName(file.lines[i]))
        ++i;
    return i;
}

// The first match wins; a repeated key further down the section is not reached.
long FindKey(const IniFile& file, size_t header, const char* key)
{
    size_t end = SectionEnd(file, header);
    std::string k, v;
    for (size_t i = header + 1; i < end; ++i)
        if (KeyValue(file.lines[i], k, v) && EqualNoCase(k, key))
            return static_cast<long>(i);
    return -1;
}

std::optional<std::string> Lookup(const char* section, const char* key, const char* fileName)
{
    std::string path = ResolveIniPath(fileName);  // may read the platform's own settings
    // The lock is not recursive, so an ini read made while resolving the path would deadlock if
    // the lock were already held.
    std::lock_guard<std::mutex> guard(g_iniLock);
    IniFile file;
    if (!Load(path, file))
        return std::nullopt;
    long header = FindSection(file, section);
    if (header < 0)
        return std::nullopt;
    long line = FindKey(file, static_cast<size_t>(header), key);
    if (line < 0)
        return std::nullopt;
    std::string k, v;
    KeyValue(file.lines[static_cast<size_t>(line)], k, v);
    return v;
}

// Writes beside the target and renames, so readers see the old or the new
// file, never a half-written one.
bool Save(const std::string& path, const IniFile& file)
{
    std::string text;
    for (const auto& line : file.lines)
        text += line + file.lineEnd;
    std::string temp = path + ".XXXXXX";
    // mkstemp writes the chosen name into this buffer, so it must be writable and end in a zero.
    // The name shares the target's folder, which keeps the rename within one file system.
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back(0);
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    // mkstemp creates the file with mode 0600, so the old file's mode is carried over, or 0644 is
    // given to a new one.
    struct stat st {};
    ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // The data is flushed before the rename puts it under the real name. The calls stand left of
    // "&& ok" so that close runs even after a failed write.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(name.data(), path.c_str()) == 0)
        return true;
    ::unlink(name.data());
    return false;
}

// Keeps the byte count within limit without cutting a double-byte character.
size_t FitGbk(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    size_t i = 0;
    while (i < limit) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // A lead byte takes its trail byte along: for 'a', 0xC4, 0xE3 and limit 2, i stops at 1,
        // since 1 + 2 would pass the limit.
        size_t width = (c >= 0x81 && c <= 0xFE) ? 2 : 1;
        if (i + width > limit)
            break;
        i += width;
    }
    return i;
}

}  // namespace

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* out,
                              DWORD size, const char* fileName)
{
    if (!out || size == 0)
        return 0;
    out[0] = 0;
    std::string value = defaultValue ? defaultValue : "";
    if (section && key && fileName) {
        if (auto found = Lookup(section, key, fileName))
            value = *found;
    }
    // One byte is kept for the closing zero, so the returned length, which leaves that zero out,
    // stays below size.
    size_t n = FitGbk(value, size - 1);
    std::memcpy(out, value.data(), n);
    out[n] = 0;
    return static_cast<DWORD>(n);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName)
{
    if (!section || !key || !fileName)
        return static_cast<UINT>(defaultValue);
    auto found = Lookup(section, key, fileName);
    // A key with an empty value gives the default too, whereas "abc" gives 0 and "12abc" gives 12.
    if (!found || found->empty())
        return static_cast<UINT>(defaultValue);
    // Like Windows: the leading number, 0 when there is none.
    return static_cast<UINT>(std::strtol(found->c_str(), nullptr, 10));
}

// A null key removes the whole section and a null value removes the key; otherwise the entry is
// replaced or added. Removing what is not there succeeds without writing the file.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName)
{
    if (!section || !fileName)
        return section || key || value ? FALSE : TRUE;
    std::string path = ResolveIniPath(fileName);
    std::lock_guard<std::mutex> guard(g_iniLock);
    IniFile file;
    Load(path, file);
    long header = FindSection(file, section);
    if (!key) {
        if (header < 0)
            return TRUE;
        size_t end = SectionEnd(file, static_cast<size_t>(header));
        file.lines.erase(file.lines.begin() + header, file.lines.begin() + static_cast<long>(end));
        return Save(path, file) ? TRUE : FALSE;
    }
    long line = header < 0 ? -1 : FindKey(file, static_cast<size_t>(header), key);
    if (!value) {
        if (line < 0)
            return TRUE;
        file.lines.erase(file.lines.begin() + line);
        return Save(path, file) ? TRUE : FALSE;
    }
    std::string entry = std::string(key) + "=" + value;
    if (line >= 0) {
        // The whole line is replaced, so the key takes the caller's spelling and blanks around the
        // old '=' go.
        file.lines[static_cast<size_t>(line)] = entry;
    } else if (header >= 0) {
        // After the section's last non-empty line.
        size_t at = SectionEnd(file, static_cast<size_t>(header));
        // Stops just below the header at the latest. With "[A]", "x=1", "", "[B]", at goes from 3
        // to 2, so the entry lands before the blank line that parts the sections.
        while (at > static_cast<size_t>(header) + 1 && Trim(file.lines[at - 1]).empty())
            --at;
        file.lines.insert(file.lines.begin() + static_cast<long>(at), entry);
    } else {
        // Sets a new section off with a blank line, unless the file is empty or already ends in
        // one.
        if (!file.lines.empty() && !Trim(file.lines.back()).empty())
            file.lines.push_back("");
        file.lines.push_back("[" + std::string(section) + "]");
        file.lines.push_back(entry);
    }
    return Save(path, file) ? TRUE : FALSE;
}
