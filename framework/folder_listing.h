// The entries of a folder as the program's Windows file searches saw them:
// GBK names in the order the Windows file system lists a folder (by name,
// without regard to case), with the attributes the callers test.
#pragma once
#include <string>
#include <vector>

struct FolderEntry {
    std::string name;
    bool folder = false;
    bool readOnly = false;  // no write permission for the owner
};

// Empty for a folder that is missing or cannot be read.
std::vector<FolderEntry> ListFolder(const std::string& windowsFolder);
