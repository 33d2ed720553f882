// The chat markup: plain GBK text interrupted by tags such as <c=255> or
// <s=180,c=32768,e=bu> that set the format of the text after them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/rich_edit_format.h"

constexpr int kLinkTargetSize = 256;

// One parsed tag: the character format for the text after it, the hidden link
// target ("l=") and the signed-link flag ('p' in "e=").
struct TagFormat {
    CHARFORMAT format;
    char linkTarget[kLinkTargetSize];
    int signedLink;
};

// What a tag asks for besides its format.
struct ChatTagOptions {
    int largestSize = 2000;  // "s=" is limited to this (twips)
    bool linksAllowed = true;
};

constexpr int kDefaultTagHeight = 180;
extern const char kDefaultTagFace[];  // "宋体"

// Mask and effects every piece starts from: size, colour, face, charset and the
// four effects are set; every effect but the automatic colour starts set in
// the effects word, the four named ones clear.
constexpr DWORD kPieceFormatMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_CHARSET | CFM_BOLD | CFM_ITALIC |
                                   CFM_UNDERLINE | CFM_LINK;
constexpr DWORD kPieceFormatEffects = 0xBFFFFFD8u;

// The value of a key in a tag, or nothing when the key is absent. Only the
// key's first occurrence counts, and only when '<', ',' or a blank is right
// before it.
bool FindTagKey(std::string_view tag, std::string_view key, std::string_view* valueFromKey);

// Fills `out` (already holding the piece's starting format) from one complete
// tag, '<' to '>' inclusive. Returns the "z=" picture number in *picture, or
// leaves it untouched when the tag has none; returns whether it had one.
bool ParseChatTag(std::string_view tag, const ChatTagOptions& options, TagFormat* out, int* picture);

// Cuts a text before every '<': the first piece is what precedes the first
// '<' (left out when empty).
std::vector<std::string_view> SplitChatPieces(std::string_view text);

// One piece split into its leading tag (empty when the piece has none) and
// its text. A '<' without a closing '>' is no tag: the whole piece is text.
struct ChatPiece {
    std::string_view tag;
    std::string_view text;
};
ChatPiece SplitChatPiece(std::string_view piece);

// The longest prefix of a GBK text of at most maxBytes bytes that does not end
// inside a double-byte (or four-byte) character.
std::string_view GbkPrefix(std::string_view text, size_t maxBytes);

// atoi without its undefined overflow: leading blanks, a sign, digits;
// saturates at the int range; 0 when no digit follows.
int LeadingInt(std::string_view text);
