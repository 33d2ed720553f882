// Reading the engine's text markup: tags in angle brackets whose text holds
// name=value pairs separated by ';' (the renderer applies them through
// TextRenderer::ApplyTag and TextRenderer::ParseMarkup).
#pragma once
#include <string>

// A name from text: leading blanks and ';' are skipped; it ends at '=', at
// '>', at the end, or at a ';' after at least one name character (blanks
// inside or after it belong to it). Returns the bytes consumed.
int ReadTagName(const char* text, std::string& name);

// A value from text: leading blanks and '=' are skipped; it runs to the next
// ';' or the end. Returns the bytes consumed.
int ReadTagValue(const char* text, std::string& value);

// From text + position: leading blanks skipped, the text up to delimiter, a
// '>' or the end.
std::string ReadTagToken(const char* text, int position, char delimiter);

// A decimal integer: an optional sign and the leading digits; 0 without digits.
int ReadTagNumber(const std::string& value);
