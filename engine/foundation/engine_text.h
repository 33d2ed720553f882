// Text helpers of the engine: lower-casing that leaves double-byte (GBK)
// characters alone, and the two helpers for markup arguments.
#pragma once
#include <string>
#include <vector>

// Lower-cases ASCII letters in place; the byte after a lead byte (top bit
// set) is the second half of a character and stays as it is.
void LowerAscii(char* text);

// Appends the pieces between commas to list (empty pieces between two commas
// too; an empty piece after the last comma is not appended) and returns the
// list's size afterwards.
int SplitByComma(const char* text, std::vector<std::string>& list);

// The text between the first and the last double quote; the argument itself
// when it holds fewer than two.
std::string QuotedText(const std::string& argument);
