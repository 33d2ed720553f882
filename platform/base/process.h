// Starting other programs, always with an argument vector, never a shell.
#pragma once
#include <string>
#include <vector>

namespace platform {

// Starts program (a path, or a name found on PATH) with args and does not
// wait for it; the ended program is reaped. Program and arguments are native
// text (pass Windows paths through NativePath first). False when it could
// not be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& args);

// Opens an http:// or https:// address (GBK) in the desktop's browser
// through xdg-open; anything else, or an address with blanks or control
// characters, is refused (returns false).
bool OpenWebAddress(const std::string& url);

// True for addresses OpenWebAddress accepts.
bool IsWebAddress(const std::string& url);

}  // namespace platform
