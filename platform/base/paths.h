// File names. The program builds Windows paths ("C:\\dir\\file", "dir\\file");
// NativePath is the one place that turns them into native ones. Every path this
// module returns uses '/'; callers may append names with '/' or '\\'.
#pragma once
#include <string>

#include "platform/base/win_types.h"

namespace platform {

// Backslashes become '/', a drive prefix ("C:\\" or "C:/") is dropped so that
// the rest is taken from the root, repeated separators collapse. The program's
// GBK bytes become the file system's UTF-8.
std::string NativePath(const char* path);

// An existing file or folder whose components match those of a native path
// without regard to case (resources are named in mixed case); path itself
// when none matches.
std::string FindFileNoCase(const std::string& path);

// Override the folders GetSystemDirectory / GetWindowsDirectory return (tests).
// An empty string goes back to the settings.
void SetSystemFolder(std::string folder);
void SetWindowsFolder(std::string folder);

// Override where the folder settings are read from (tests, whose programs
// share one folder); an empty string goes back to "platform.ini" beside the
// executable.
void SetSettingsFile(std::string path);

// The folder of the running executable (GBK, '/' separators, no trailing '/').
std::string ExecutableFolder();

}  // namespace platform

// The running executable's full path (GBK, '/' separators); returns its
// length, or size when it had to be truncated (still zero-terminated), 0 on failure.
DWORD GetModuleFileName(void* module, char* out, DWORD size);

// From "platform.ini" beside the executable, section "FOLDERS", keys "System"
// and "Windows" (relative values are taken from the executable's folder);
// default the folders "system" and "windows" beside it. The folder is made
// when missing, as the Windows folders always exist.
// Return the length, or the size needed (with the zero) when out is too small.
UINT GetSystemDirectory(char* out, UINT size);
UINT GetWindowsDirectory(char* out, UINT size);
