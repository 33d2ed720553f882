/*
 * Makes both classes creatable at run time, as a document template needs, and forwards creation
 * calls to the bases.
 */
#include "framework/game_doc_view.h"

IMPLEMENT_DYNCREATE(CGameDoc, CDocument)
IMPLEMENT_DYNCREATE(CGameView, CView)

BOOL CGameDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

BOOL CGameView::PreCreateWindow(CREATESTRUCT& cs) { return CView::PreCreateWindow(cs); }

void CGameView::OnDraw(CDC*) {}
