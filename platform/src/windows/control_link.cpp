// Link controls: the window text is markup, <a>...</a> parts are links.
// The text keeps its markup (WM_GETTEXT answers it whole); what is shown,
// hit and notified comes from the parse of the current text.
#include <algorithm>

#include "platform/text.h"
#include "windows/controls_internal.h"
#include "windows/line_breaks.h"

namespace platform::windows {
namespace {

struct Link {
    std::u16string id;
    std::u16string url;
    UINT state = LIS_ENABLED;
};

// A stretch of shown text: plain (link -1) or the text of one link.
struct Run {
    std::u16string text;
    int link = -1;
};

// The part of a run that lies on one line, placed there.
struct Piece {
    RECT rect;
    std::u16string text;
    int link;
};

struct LinkData : ControlData {
    std::u16string parsedFrom;
    bool parsed = false;
    std::vector<Run> runs;
    std::vector<Link> links;
    int focused = -1; // the link that takes keys, while the control has the focus
    int pressed = -1; // the link the button went down on
};

bool StartsNoCase(std::u16string_view text, std::size_t at, std::u16string_view prefix) {
    return text.size() - at >= prefix.size() && EqualsNoCase(text.substr(at, prefix.size()), prefix);
}

// Reads the attributes of an opening tag from `at` (just after "<a") up to
// its '>'; the position after the tag, or npos when the tag is malformed.
std::size_t ReadOpeningTag(std::u16string_view text, std::size_t at, Link& link) {
    std::size_t i = at;
    auto spaces = [&] {
        while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
            ++i;
    };
    for (;;) {
        spaces();
        if (i >= text.size())
            return std::u16string_view::npos;
        if (text[i] == u'>')
            return i + 1;
        std::size_t name = i;
        while (i < text.size() && text[i] != u'=' && text[i] != u' ' && text[i] != u'>')
            ++i;
        std::u16string_view key = text.substr(name, i - name);
        spaces();
        if (i >= text.size() || text[i] != u'=')
            return std::u16string_view::npos;
        ++i;
        spaces();
        if (i >= text.size() || (text[i] != u'"' && text[i] != u'\''))
            return std::u16string_view::npos;
        char16_t quote = text[i++];
        std::size_t close = text.find(quote, i);
        if (close == std::u16string_view::npos)
            return std::u16string_view::npos;
        std::u16string value(text.substr(i, close - i));
        if (EqualsNoCase(key, u"href"))
            link.url = value;
        else if (EqualsNoCase(key, u"id"))
            link.id = value;
        i = close + 1;
    }
}

// A tag that does not parse, or a link never closed, is shown as it stands.
void Parse(std::u16string_view text, LinkData& d) {
    d.runs.clear();
    d.links.clear();
    std::u16string plain;
    std::size_t i = 0;
    while (i < text.size()) {
        if (StartsNoCase(text, i, u"<a") && i + 2 < text.size() && (text[i + 2] == u'>' || text[i + 2] == u' ')) {
            Link link;
            std::size_t body = ReadOpeningTag(text, i + 2, link);
            std::size_t close = std::u16string_view::npos;
            if (body != std::u16string_view::npos)
                for (std::size_t k = body; k + 4 <= text.size() && close == std::u16string_view::npos; ++k)
                    if (StartsNoCase(text, k, u"</a>"))
                        close = k;
            if (close != std::u16string_view::npos) {
                if (!plain.empty())
                    d.runs.push_back({std::move(plain), -1});
                plain.clear();
                d.runs.push_back({std::u16string(text.substr(body, close - body)), static_cast<int>(d.links.size())});
                d.links.push_back(std::move(link));
                i = close + 4;
                continue;
            }
        }
        plain += text[i++];
    }
    if (!plain.empty())
        d.runs.push_back({std::move(plain), -1});
}

void EnsureParsed(HWND control, LinkData& d) {
    std::u16string text = TextOf(control);
    if (d.parsed && text == d.parsedFrom)
        return;
    Parse(text, d);
    d.parsedFrom = std::move(text);
    d.parsed = true;
    d.focused = d.links.empty() ? -1 : std::clamp(d.focused, -1, static_cast<int>(d.links.size()) - 1);
    d.pressed = -1;
}

// The shown text broken into lines `width` wide as static text is (a line
// break in the text starts a new line); the stretches of each line that
// belong to one run are its pieces, placed left to right.
std::vector<Piece> Layout(HWND control, const LinkData& d, LONG width) {
    std::u16string shown;
    std::vector<int> linkAt; // the link of each character of `shown`
    for (const Run& run : d.runs) {
        shown += run.text;
        linkAt.insert(linkAt.end(), run.text.size(), run.link);
    }
    std::vector<Piece> pieces;
    HDC hdc = CreateCompatibleDC(nullptr);
    SelectObject(hdc, ControlFont(control));
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    const TextWidth measure = [&](std::u16string_view s) {
        SIZE size{0, 0};
        GetTextExtentPoint32W(hdc, s.data(), static_cast<int>(s.size()), &size);
        return size.cx;
    };
    LONG y = 0;
    for (std::size_t start = 0; start <= shown.size();) {
        std::size_t nl = std::min(shown.find(u'\n', start), shown.size());
        std::u16string_view paragraph = std::u16string_view(shown).substr(start, nl - start);
        if (!paragraph.empty() && paragraph.back() == u'\r')
            paragraph.remove_suffix(1);
        for (std::u16string_view line : WrapParagraph(paragraph, width, measure)) {
            const std::size_t at = static_cast<std::size_t>(line.data() - shown.data());
            LONG x = 0;
            for (std::size_t i = 0; i < line.size();) {
                std::size_t j = i;
                while (j < line.size() && linkAt[at + j] == linkAt[at + i])
                    ++j;
                std::u16string text(line.substr(i, j - i));
                const LONG w = measure(text);
                pieces.push_back({{x, y, x + w, y + tm.tmHeight}, std::move(text), linkAt[at + i]});
                x += w;
                i = j;
            }
            y += tm.tmHeight;
        }
        start = nl + 1;
    }
    DeleteDC(hdc);
    return pieces;
}

std::vector<Piece> Layout(HWND control, const LinkData& d) { return Layout(control, d, ClientRectOf(control).right); }

int LinkAt(HWND control, const LinkData& d, POINT at) {
    for (const Piece& p : Layout(control, d))
        if (p.link >= 0 && PtInRect(&p.rect, at))
            return p.link;
    return -1;
}

void Paint(HWND control, HDC hdc, const LinkData& d) {
    RECT client = ClientRectOf(control);
    HBRUSH brush = ControlBrush(control, hdc, WM_CTLCOLORSTATIC); // sets the plain text's colours
    if (brush && !(StyleOf(control) & LWS_TRANSPARENT))
        FillRect(hdc, &client, brush);
    const COLORREF plainColor = SetTextColor(hdc, GetSysColor(COLOR_HOTLIGHT));
    const bool enabled = IsWindowEnabled(control);
    SelectObject(hdc, ControlFont(control));
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    SetBkMode(hdc, TRANSPARENT);
    UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;
    if (ExStyleOf(control) & WS_EX_RTLREADING)
        format |= DT_RTLREADING;
    const bool focus = GetFocus() == control;
    RECT focusRect{0, 0, 0, 0};
    for (const Piece& p : Layout(control, d)) {
        const bool isLink = p.link >= 0;
        const bool linkEnabled = isLink && (d.links[static_cast<std::size_t>(p.link)].state & LIS_ENABLED);
        COLORREF color = isLink ? GetSysColor(COLOR_HOTLIGHT) : plainColor;
        if (!enabled || (isLink && !linkEnabled))
            color = GetSysColor(COLOR_GRAYTEXT);
        SetTextColor(hdc, color);
        RECT r = p.rect;
        DrawTextW(hdc, p.text.c_str(), static_cast<int>(p.text.size()), &r, format);
        if (!isLink)
            continue;
        // The underline: one pixel below the baseline, under the whole word.
        RECT line{p.rect.left, p.rect.top + tm.tmAscent + 1, p.rect.right, p.rect.top + tm.tmAscent + 2};
        HBRUSH pen = CreateSolidBrush(color);
        FillRect(hdc, &line, pen);
        DeleteObject(pen);
        if (focus && p.link == d.focused)
            UnionRect(&focusRect, &focusRect, &p.rect);
    }
    if (!IsRectEmpty(&focusRect))
        DrawFocusRect(hdc, &focusRect);
}

void CopyField(std::u16string_view text, WCHAR* out, std::size_t chars) {
    std::size_t n = std::min(text.size(), chars - 1);
    std::copy_n(text.begin(), n, out);
    out[n] = 0;
}

void FillItem(const Link& link, int index, LITEM& item) {
    item.iLink = index;
    item.state = link.state;
    CopyField(link.id, item.szID, MAX_LINKID_TEXT);
    CopyField(link.url, item.szUrl, L_MAX_URL_LENGTH);
}

void Notify(HWND control, const LinkData& d, int index, UINT code) {
    NMLINK nm{};
    nm.item.mask = LIF_ITEMINDEX | LIF_STATE | LIF_ITEMID | LIF_URL;
    FillItem(d.links[static_cast<std::size_t>(index)], index, nm.item);
    NotifyParent(control, nm.hdr, code);
}

bool Usable(const LinkData& d, int index) {
    return index >= 0 && index < static_cast<int>(d.links.size()) &&
           (d.links[static_cast<std::size_t>(index)].state & LIS_ENABLED);
}

// The link an LITEM names: by index, else by id.
int ItemIndex(const LinkData& d, const LITEM& item) {
    if (item.mask & LIF_ITEMINDEX)
        return item.iLink >= 0 && item.iLink < static_cast<int>(d.links.size()) ? item.iLink : -1;
    if (item.mask & LIF_ITEMID) {
        std::u16string_view id(item.szID, std::find(item.szID, item.szID + MAX_LINKID_TEXT, u'\0') - item.szID);
        for (std::size_t i = 0; i < d.links.size(); ++i)
            if (d.links[i].id == id)
                return static_cast<int>(i);
    }
    return -1;
}

void SetFocused(HWND control, LinkData& d, int index) {
    d.focused = index;
    InvalidateRect(control, nullptr, TRUE);
}

} // namespace

bool LinkClickPoint(HWND link, int index, POINT& at) {
    auto d = ControlOf<LinkData>(link);
    if (!d)
        return false;
    EnsureParsed(link, *d);
    for (const Piece& p : Layout(link, *d))
        if (p.link == index) {
            at = {(p.rect.left + p.rect.right) / 2, (p.rect.top + p.rect.bottom) / 2};
            return true;
        }
    return false;
}

LRESULT LinkProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    auto d = EnsureControl<LinkData>(control);
    if (!d)
        return 0;
    EnsureParsed(control, *d);
    const int count = static_cast<int>(d->links.size());
    switch (message) {
    case WM_GETDLGCODE: {
        // Tab moves between the links before it leaves the control; Enter
        // belongs to the focused link rather than the default button.
        auto* msg = reinterpret_cast<const MSG*>(lParam);
        if (msg && msg->message == WM_KEYDOWN) {
            bool back = GetKeyState(VK_SHIFT) < 0;
            if (msg->wParam == VK_TAB && d->focused >= 0 && (back ? d->focused > 0 : d->focused + 1 < count))
                return DLGC_WANTTAB;
            if (msg->wParam == VK_RETURN && Usable(*d, d->focused) && !(StyleOf(control) & LWS_IGNORERETURN))
                return DLGC_WANTALLKEYS;
        }
        return 0;
    }
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcW(control, message, wParam, lParam);
        d->focused = -1;
        EnsureParsed(control, *d);
        InvalidateRect(control, nullptr, TRUE);
        return r;
    }
    case WM_SETFOCUS:
        if (d->focused < 0 && count > 0)
            d->focused = GetKeyState(VK_SHIFT) < 0 ? count - 1 : 0;
        InvalidateRect(control, nullptr, TRUE);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(control, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN: {
        int hit = LinkAt(control, *d, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        d->pressed = IsWindowEnabled(control) && Usable(*d, hit) ? hit : -1;
        if (d->pressed >= 0) {
            d->focused = d->pressed;
            SetFocus(control);
            InvalidateRect(control, nullptr, TRUE);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        int pressed = d->pressed;
        d->pressed = -1;
        // A click is a press and a release on the same link.
        if (pressed >= 0 && LinkAt(control, *d, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) == pressed)
            Notify(control, *d, pressed, NM_CLICK);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_TAB && d->focused >= 0) {
            int next = d->focused + (GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
            if (next >= 0 && next < count)
                SetFocused(control, *d, next);
        } else if (Usable(*d, d->focused)) {
            if (wParam == VK_RETURN && !(StyleOf(control) & LWS_IGNORERETURN))
                Notify(control, *d, d->focused, NM_RETURN);
            else if (wParam == VK_SPACE)
                Notify(control, *d, d->focused, NM_CLICK);
        }
        return 0;
    case WM_ENABLE:
        InvalidateRect(control, nullptr, TRUE);
        return 0;
    case LM_HITTEST: {
        auto* info = reinterpret_cast<LHITTESTINFO*>(lParam);
        if (!info)
            return FALSE;
        int hit = LinkAt(control, *d, info->pt);
        if (hit < 0)
            return FALSE;
        info->item.mask = LIF_ITEMINDEX | LIF_ITEMID;
        FillItem(d->links[static_cast<std::size_t>(hit)], hit, info->item);
        return TRUE;
    }
    case LM_GETITEM:
    case LM_SETITEM: {
        auto* item = reinterpret_cast<LITEM*>(lParam);
        int index = item ? ItemIndex(*d, *item) : -1;
        if (index < 0)
            return FALSE;
        Link& link = d->links[static_cast<std::size_t>(index)];
        if (message == LM_GETITEM) {
            Link shown = link;
            if (index == d->focused && GetFocus() == control)
                shown.state |= LIS_FOCUSED;
            FillItem(shown, index, *item);
            item->state &= (item->mask & LIF_STATE) ? item->stateMask : 0;
            return TRUE;
        }
        if (item->mask & LIF_STATE) {
            link.state = (link.state & ~item->stateMask) | (item->state & item->stateMask);
            if (item->stateMask & LIS_FOCUSED && (item->state & LIS_FOCUSED))
                d->focused = index;
        }
        if ((item->mask & LIF_ITEMID) && (item->mask & LIF_ITEMINDEX))
            link.id = std::u16string(item->szID, std::find(item->szID, item->szID + MAX_LINKID_TEXT, u'\0'));
        if (item->mask & LIF_URL)
            link.url = std::u16string(item->szUrl, std::find(item->szUrl, item->szUrl + L_MAX_URL_LENGTH, u'\0'));
        link.state &= ~LIS_FOCUSED; // focus is the control's, kept apart
        InvalidateRect(control, nullptr, TRUE);
        return TRUE;
    }
    case LM_GETIDEALSIZE: {
        // The height the shown text needs at a width (the control's own
        // when none is given), and its widest line.
        const LONG width = wParam ? static_cast<LONG>(wParam) : ClientRectOf(control).right;
        SIZE ideal{0, 0};
        for (const Piece& p : Layout(control, *d, width)) {
            ideal.cx = std::max(ideal.cx, p.rect.right);
            ideal.cy = std::max(ideal.cy, p.rect.bottom);
        }
        if (auto* size = reinterpret_cast<SIZE*>(lParam))
            *size = ideal;
        return ideal.cy;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (HDC hdc = BeginPaint(control, &ps))
            Paint(control, hdc, *d);
        EndPaint(control, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProcW(control, message, wParam, lParam);
    }
}

} // namespace platform::windows
