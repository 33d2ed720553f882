// Cutting GBK text to fit fixed fields without splitting a character.
#pragma once
#include <cstddef>
#include <string>

// The length of the longest prefix of text[0..length) that holds no zero
// byte, is at most most bytes and ends on a character boundary.
std::size_t GbkPrefixLength(const char* text, std::size_t length, std::size_t most);

// Copies what of source[0..sourceLength) fits into destination (size bytes,
// zero-terminated), cut on a character boundary; a zero in source ends it.
void CopyGbkText(char* destination, std::size_t size, const char* source, std::size_t sourceLength);

// The same for a zero-terminated source.
void CopyGbkText(char* destination, std::size_t size, const char* source);

// A field of a record that need not hold its terminator: at most size bytes.
std::string FieldText(const char* field, std::size_t size);
