// The single-document template's document and view: the frame's panes do
// the work, so both hold nothing and show nothing.
#pragma once
#include "platform/gui/doc_view.h"

class CGameDoc : public CDocument {
    DECLARE_DYNCREATE(CGameDoc)

public:
    BOOL OnNewDocument() override;
};

class CGameView : public CView {
    DECLARE_DYNCREATE(CGameView)

public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnDraw(CDC* dc) override;
};
