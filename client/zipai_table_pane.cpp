/*
 * Lets MFC create the table pane from its runtime class.
 */
#include "client/zipai_table_pane.h"

IMPLEMENT_DYNCREATE(CTableView, CQNGameTableView)

CTableView::CTableView() = default;
CTableView::~CTableView() = default;
