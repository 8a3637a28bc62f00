// A report-style list view as FaxContacts' windows use it: rows of column
// texts, a selection, and check boxes in the first column.
#pragma once

#include <string>
#include <vector>

#include "platform/window.h"

class ReportList {
public:
    HWND m_hWnd = nullptr;

    void Attach(HWND list) { m_hWnd = list; }
    // A column `width` wide at least; 0 hides it.
    void AddColumn(std::u16string_view title, int width);
    // Once the rows are in: each shown column as wide as its widest cell
    // needs, never less than its own width, so that every text shows whole.
    void FitColumns();
    // Full-row selection and grid lines, check boxes when asked.
    void SetStyle(bool checkBoxes);

    int Count() const;
    int ColumnCount() const;
    // Appends a row of texts (missing columns stay empty); its index.
    int AppendRow(const std::vector<std::u16string>& texts);
    std::u16string Text(int row, int column) const;
    std::vector<std::u16string> RowTexts(int row) const;
    void SetText(int row, int column, std::u16string_view text);
    void DeleteRow(int row);
    void DeleteAll();
    void EnsureVisible(int row);

    int SelectedCount() const;
    // The first selected row after `after`; -1 when none.
    int NextSelected(int after = -1) const;
    std::vector<int> SelectedRows() const;
    void Select(int row, bool selected);

    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);

private:
    std::vector<int> m_leastWidths; // by column, as added
};
