// Small free functions for paths, texts, identifiers and system facts.
// Texts are 8-bit GBK.
#pragma once
#include <cstddef>
#include <string>

#include "brx/bits.h"
#include "platform/base/win_types.h"

// GetPathParts flag bits, always written in this order.
constexpr unsigned kPathDrive = 0x1;
constexpr unsigned kPathDirectory = 0x2;
constexpr unsigned kPathFileName = 0x4;
constexpr unsigned kPathExtension = 0x8;

// Splits a path into drive ("C:"), directory (up to and with the last '\\' or
// '/'), file name and extension (from the last '.'), and writes the parts whose
// bit is set into out (260 bytes). A null path or one above 259 characters
// gives an empty text.
void GetPathParts(const char* path, unsigned flags, char* out);

// 1 when the path exists and is a folder (wantFolder nonzero) or is not one
// (wantFolder 0); names match without regard to case.
int PathExists(const char* path, int wantFolder);

// length -1: the whole text with its zero, cut and zero-terminated to fit
// destinationSize. Otherwise exactly length characters as strncpy does (no
// zero added when the source is longer), never more than destinationSize.
// Nothing when a pointer is null or destinationSize is 0.
void CopyText(char* destination, std::size_t destinationSize, const char* source, int length);

// Removes trailing, then leading ' ' in place; returns text.
char* TrimBlanks(char* text);

// Cuts text in place at '|' into at most most parts (empty parts count).
// rest points behind the separator that ended the last part taken, or is null
// when the text was used up. Returns the number of parts; 0 for a null text.
int SplitBarList(char* text, char** parts, int most, char** rest);

std::string FormatInt(int n);

// Puts "http://" in front of an address that names no scheme ("name://").
void EnsureHttpPrefix(std::string& url);

// Appends two lower-case hex digits per byte to out; count <= 0 appends nothing.
void HexEncode(const unsigned char* data, int count, std::string* out);

// The wealth title of an amount of silver, copied into out; returns out.
// The longest title takes 11 bytes with its zero.
char* WealthTitle(int amount, char* out);

// "r g b" in decimals to a COLORREF; a single number is a grey; an empty or
// null text gives defaultColour.
COLORREF ParseRgbText(const char* text, COLORREF defaultColour);

// Version and product bits of the running system (see the .cpp for the
// mapping on this platform); returns 1, or 0 with bits 0 when unreadable.
int GetOsVersionBits(unsigned* bits);

// count bytes from the operating system's random source; 1, or 0 on failure.
int FillRandomBytes(unsigned char* out, unsigned count);

// An empty text (31 bytes of room) gets 30 random lower-case hex digits (1);
// a text that is not empty is left alone (0).
int FillRandomIdIfEmpty(char* text);
