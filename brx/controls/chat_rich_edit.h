// The chat output: a rich edit that appends text in the chat markup (format
// tags, links with hidden targets, numbered pictures).
#pragma once
#include <string>
#include <unordered_map>

#include "brx/controls/chat_markup.h"
#include "platform/gui/rich_edit.h"

// Makes the rich edit available; safe to call more than once. Returns
// nonzero when it is.
int LoadRichEdit20();

class CChatRichEdit : public CRichEditCtrl {
public:
    CChatRichEdit();
    ~CChatRichEdit() override;

    virtual void SetAutoUrlDetect(BOOL flag);
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) override;

    void SetMaxTextSize(int twips) { largestSize_ = twips; }
    int MaxTextSize() const { return largestSize_; }
    // A folder; picture n is the file "<folder>n.bmp".
    void SetPicturePath(const std::string& path) { picturePath_ = path; }
    void EnableLinks(BOOL flag) { linksAllowed_ = flag != FALSE; }
    BOOL LinksEnabled() const { return linksAllowed_ ? TRUE : FALSE; }
    void SetDefaultFont();

    // Appends a whole marked-up text and scrolls to the end.
    void AppendTagged(const char* text);
    // One piece: at most one leading tag, then text, inserted at the end.
    void InsertTaggedPiece(const char* piece);
    // Fills format from one complete tag; inserts its "z=" picture.
    void ParseTag(const char* tag, TagFormat* format);
    void InsertPicture(int number);

    // The hidden target of a link's visible text; writes its signed-link flag
    // when found, else returns "" and leaves it alone.
    std::string GetLinkTarget(const char* linkText, int* signedLink) const;

private:
    void InsertPieceText(std::string_view piece);

    int largestSize_ = 2000;
    CFont font_;
    std::string picturePath_;
    bool linksAllowed_ = true;
    std::unordered_map<std::string, TagFormat> links_;
};
