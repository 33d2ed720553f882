// What other people wrote (their names, their chat) enters the chat markup
// as text only: nobody can make a line look like a system line, change its
// colour, add a link or start a line of their own. A '<' of theirs stays a
// '<' on screen; only the face pictures that the chat sends ("<><z=12>")
// stay pictures.
#pragma once
#include <string>
#include <string_view>

constexpr std::size_t kChatNameMost = 31;
constexpr std::size_t kChatTextMost = 127;

// A name as markup text, cut to kChatNameMost bytes on a character boundary.
// `format` is the tag whose format the name is shown in ("<>" for the
// default), which the text takes up again after a '<' of the name.
std::string ChatName(std::string_view name, std::string_view format);

// A chat text as markup text, cut to kChatTextMost bytes; its face tags
// stay, line breaks at its end go and those inside become blanks.
std::string ChatSpeech(std::string_view text, std::string_view format);
