/*
 * Lists a folder's entries with their names converted to GBK first and then sorted by the
 * converted bytes, ignoring the case of letters.
 */
#include "framework/folder_listing.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/base/paths.h"
#include "platform/base/text.h"

std::vector<FolderEntry> ListFolder(const std::string& windowsFolder)
{
    namespace fs = std::filesystem;
    std::vector<FolderEntry> entries;
    std::error_code error;
    fs::directory_iterator it(platform::FindFileNoCase(platform::NativePath(windowsFolder.c_str())), error);
    if (error)
        return entries;
    // A walk that breaks off with an error keeps the entries read so far.
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        FolderEntry entry;
        entry.name = platform::Utf8ToGbk(it->path().filename().string());
        entry.folder = it->is_directory(error);
        const fs::file_status status = it->status(error);
        // An entry whose status cannot be read counts as writable.
        entry.readOnly = !error && (status.permissions() & fs::perms::owner_write) == fs::perms::none;
        entries.push_back(std::move(entry));
    }
    // Digits compare as characters, so "10.bmp" comes before "2.bmp".
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    return entries;
}
