// Reading texts of ini files into fields of a fixed size.
#pragma once
#include <cstddef>
#include <string>

// The value (or defaultValue) of at most `most` bytes, cut on a GBK
// character boundary.
std::string ReadIniText(const char* section, const char* key, const char* defaultValue, const std::string& file,
                        std::size_t most);
