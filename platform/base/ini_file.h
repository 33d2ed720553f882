// Private-profile (ini) files with the Windows semantics: sections and keys
// match without regard to case, values are trimmed of surrounding blanks and
// kept byte for byte (GBK). A write replaces the file atomically.
// File names may be Windows paths; they go through platform::NativePath and
// platform::FindFileNoCase. A bare file name lives in the Windows folder.
#pragma once
#include "platform/base/win_types.h"

// Copies the value (or defaultValue when absent) into out, truncated to
// size - 1 bytes and zero-terminated; returns the number of bytes copied.
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* out,
                              DWORD size, const char* fileName);

// defaultValue when the key is absent or empty, otherwise the value's leading
// decimal number (a sign allowed), 0 when it starts with none.
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName);

// Creates the file and the section when needed; a null value deletes the key,
// a null key deletes the whole section.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName);
