#include "windows/report_list.h"

#include <algorithm>

#include "platform/controls.h"

void ReportList::AddColumn(std::u16string_view title, int width) {
    std::u16string text(title);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = LVCFMT_LEFT;
    column.cx = width;
    column.pszText = text.data();
    SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(ColumnCount()), reinterpret_cast<LPARAM>(&column));
    m_leastWidths.push_back(width);
}

void ReportList::FitColumns() {
    for (std::size_t column = 0; column < m_leastWidths.size(); ++column) {
        if (m_leastWidths[column] == 0)
            continue;
        SendMessageW(m_hWnd, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(LVSCW_AUTOSIZE, 0));
        const auto widest = static_cast<int>(SendMessageW(m_hWnd, LVM_GETCOLUMNWIDTH, column, 0));
        SendMessageW(m_hWnd, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(std::max(widest, m_leastWidths[column]), 0));
    }
}

void ReportList::SetStyle(bool checkBoxes) {
    DWORD style = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | (checkBoxes ? LVS_EX_CHECKBOXES : 0);
    SendMessageW(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style));
}

int ReportList::Count() const { return static_cast<int>(SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0)); }

int ReportList::ColumnCount() const {
    int n = 0;
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    while (SendMessageW(m_hWnd, LVM_GETCOLUMNW, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&column)))
        ++n;
    return n;
}

int ReportList::AppendRow(const std::vector<std::u16string>& texts) {
    std::u16string first = texts.empty() ? std::u16string() : texts[0];
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = Count();
    item.pszText = first.data();
    int row = static_cast<int>(SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    for (std::size_t column = 1; row >= 0 && column < texts.size(); ++column)
        SetText(row, static_cast<int>(column), texts[column]);
    return row;
}

std::u16string ReportList::Text(int row, int column) const {
    WCHAR buffer[260] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 260;
    LRESULT n = SendMessageW(m_hWnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return std::u16string(buffer, static_cast<std::size_t>(n > 0 ? n : 0));
}

std::vector<std::u16string> ReportList::RowTexts(int row) const {
    std::vector<std::u16string> texts;
    for (int column = 0, n = ColumnCount(); column < n; ++column)
        texts.push_back(Text(row, column));
    return texts;
}

void ReportList::SetText(int row, int column, std::u16string_view text) {
    std::u16string copy(text);
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = copy.data();
    SendMessageW(m_hWnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void ReportList::DeleteRow(int row) { SendMessageW(m_hWnd, LVM_DELETEITEM, static_cast<WPARAM>(row), 0); }

void ReportList::DeleteAll() { SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0); }

void ReportList::EnsureVisible(int row) { SendMessageW(m_hWnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE); }

int ReportList::SelectedCount() const { return static_cast<int>(SendMessageW(m_hWnd, LVM_GETSELECTEDCOUNT, 0, 0)); }

int ReportList::NextSelected(int after) const {
    return static_cast<int>(SendMessageW(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(after), LVNI_SELECTED));
}

std::vector<int> ReportList::SelectedRows() const {
    std::vector<int> rows;
    for (int row = NextSelected(); row >= 0; row = NextSelected(row))
        rows.push_back(row);
    return rows;
}

void ReportList::Select(int row, bool selected) {
    LVITEMW item{};
    item.state = selected ? LVIS_SELECTED : 0;
    item.stateMask = LVIS_SELECTED;
    SendMessageW(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

bool ReportList::IsChecked(int row) const {
    auto state = static_cast<UINT>(SendMessageW(m_hWnd, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
    return (state >> 12) == 2;
}

void ReportList::SetChecked(int row, bool checked) {
    LVITEMW item{};
    item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    item.stateMask = LVIS_STATEIMAGEMASK;
    SendMessageW(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}
