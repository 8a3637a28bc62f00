// Lists that scroll by whole rows (list boxes, report list views): where
// the keys, the wheel and the scroll bar take them, and the classic scroll
// bars they draw when their rows or columns do not fit.
#include <algorithm>

#include "windows/controls_internal.h"

namespace platform::windows {
namespace {

int Page(const RowWindow& w) { return std::max(1, w.page); }

enum class Arrow { Up, Down, Left, Right };

// A small solid triangle pointing along the arrow, centred in `box`.
void DrawArrow(HDC hdc, RECT box, Arrow direction, bool enabled) {
    HBRUSH brush = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    for (int i = 0; i < 4; ++i) {
        RECT line{};
        switch (direction) {
        case Arrow::Up: // widening downwards
            line = {cx - i, cy - 2 + i, cx + i + 1, cy - 1 + i};
            break;
        case Arrow::Down:
            line = {cx - i, cy + 1 - i, cx + i + 1, cy + 2 - i};
            break;
        case Arrow::Left:
            line = {cx - 2 + i, cy - i, cx - 1 + i, cy + i + 1};
            break;
        case Arrow::Right:
            line = {cx + 1 - i, cy - i, cx + 2 - i, cy + i + 1};
            break;
        }
        FillRect(hdc, &line, brush);
    }
}

void DrawButton(HDC hdc, RECT box) {
    FillRect(hdc, &box, GetSysColorBrush(COLOR_BTNFACE));
    Draw3dFrame(hdc, box, false);
}

} // namespace

int RowWindow::ClampTop(int wanted) const { return std::clamp(wanted, 0, std::max(0, count - Page(*this))); }

int RowWindow::TopShowing(int row) const {
    if (row < 0 || row >= count)
        return top;
    if (row < top)
        return row;
    if (row >= top + Page(*this))
        return ClampTop(row - Page(*this) + 1);
    return top;
}

std::optional<int> RowWindow::RowAfterKey(UINT key, int caret) const {
    if (count <= 0)
        return std::nullopt;
    int last = count - 1, page = Page(*this);
    if (caret < 0 || caret > last)
        caret = -1;
    switch (key) {
    case VK_UP:
        return std::max(0, caret - 1);
    case VK_DOWN:
        return std::min(last, caret + 1);
    case VK_HOME:
        return 0;
    case VK_END:
        return last;
    case VK_PRIOR: {
        // First to the top row in view, then a page further up.
        int first = std::clamp(top, 0, last);
        return caret > first ? first : std::max(0, caret - (page - 1));
    }
    case VK_NEXT: {
        int bottom = std::clamp(top + page - 1, 0, last);
        return caret >= 0 && caret < bottom ? bottom : std::min(last, std::max(caret, 0) + (page - 1));
    }
    default:
        return std::nullopt;
    }
}

int RowWindow::TopAfterScroll(UINT code, int thumb) const {
    switch (code) {
    case SB_LINEUP:
        return ClampTop(top - 1);
    case SB_LINEDOWN:
        return ClampTop(top + 1);
    case SB_PAGEUP:
        return ClampTop(top - Page(*this));
    case SB_PAGEDOWN:
        return ClampTop(top + Page(*this));
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        return ClampTop(thumb);
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return ClampTop(count);
    default:
        return top;
    }
}

int RowWindow::TopAfterWheel(int delta) const {
    // Three rows a notch (the system's default), never more than a page.
    int perNotch = std::min(3, Page(*this));
    return ClampTop(top - delta * perNotch / WHEEL_DELTA);
}

void DrawScrollBar(HDC hdc, RECT bar, bool vertical, int position, int page, int total) {
    FillRect(hdc, &bar, GetSysColorBrush(COLOR_3DLIGHT));
    int thick = vertical ? bar.right - bar.left : bar.bottom - bar.top;
    int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    bool enabled = total > page;
    RECT first = bar, second = bar;
    if (vertical) {
        first.bottom = first.top + thick;
        second.top = second.bottom - thick;
    } else {
        first.right = first.left + thick;
        second.left = second.right - thick;
    }
    DrawButton(hdc, first);
    DrawButton(hdc, second);
    DrawArrow(hdc, first, vertical ? Arrow::Up : Arrow::Left, enabled);
    DrawArrow(hdc, second, vertical ? Arrow::Down : Arrow::Right, enabled);
    int track = length - 2 * thick;
    if (!enabled || track <= 8)
        return;
    // The thumb's share of the track is the page's share of the whole.
    int size = std::max(8, static_cast<int>(static_cast<long long>(track) * page / total));
    int room = track - size, range = std::max(1, total - page);
    int offset = static_cast<int>(static_cast<long long>(room) * std::clamp(position, 0, range) / range);
    RECT thumb = bar;
    if (vertical) {
        thumb.top = bar.top + thick + offset;
        thumb.bottom = thumb.top + size;
    } else {
        thumb.left = bar.left + thick + offset;
        thumb.right = thumb.left + size;
    }
    DrawButton(hdc, thumb);
}

} // namespace platform::windows
