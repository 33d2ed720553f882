// A report list whose columns come from one spec text ("name|width|format|...")
// and whose cells are found by column name and rows by item data.
#pragma once
#include <string>

#include "brx/controls/column_spec.h"
#include "platform/gui/list_ctrl.h"

class CColumnHeaderCtrl : public CHeaderCtrl {};

class CColumnListCtrl : public CListCtrl {
public:
    CColumnListCtrl();
    ~CColumnListCtrl() override;

    void SetColumnSpec(const char* text);
    const std::string& ColumnSpec() const { return spec_; }
    void BuildColumns();
    int FindColumn(const char* name) const;
    void AddExtendedStyle(DWORD bits);
    int ClearSelection();
    int FindItemByData(DWORD_PTR data) const;
    void DeleteAllColumns();

    void PreSubclassWindow() override;
    int OnCreate(CREATESTRUCT* cs) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    CColumnHeaderCtrl& Header() { return header_; }

private:
    CColumnHeaderCtrl header_;
    std::string spec_;
};
