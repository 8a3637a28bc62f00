// DrawTextW: text in a rectangle, on one line or broken into lines.
#include <algorithm>

#include "windows/line_breaks.h"
#include "windows/window_internal.h"

using namespace platform::windows;

namespace {

// "&x" marks a mnemonic ("&&" is an ampersand); nothing is underlined.
std::u16string WithoutPrefixes(std::u16string_view source, UINT format) {
    std::u16string shown;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (!(format & DT_NOPREFIX) && source[i] == u'&' && i + 1 < source.size())
            ++i;
        shown += source[i];
    }
    return shown;
}

// The lines shown: one (line breaks drawn as spaces), or one per line of
// the text, each broken to fit when asked.
std::vector<std::u16string> LinesOf(std::u16string_view shown, UINT format, LONG avail, const TextWidth& width) {
    std::vector<std::u16string> lines;
    if (format & DT_SINGLELINE) {
        std::u16string one(shown);
        std::replace_if(one.begin(), one.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');
        lines.push_back(std::move(one));
        return lines;
    }
    for (std::size_t start = 0;;) {
        std::size_t nl = shown.find(u'\n', start);
        std::u16string_view line = shown.substr(start, nl == std::u16string_view::npos ? nl : nl - start);
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        if (format & DT_WORDBREAK)
            for (std::u16string_view part : WrapParagraph(line, avail, width))
                lines.emplace_back(part);
        else
            lines.emplace_back(line); // an empty line keeps its place, as between two new lines
        if (nl == std::u16string_view::npos)
            break;
        start = nl + 1;
    }
    return lines;
}

} // namespace

namespace platform::windows {

std::vector<std::u16string> DrawnLines(HDC hdc, std::u16string_view text, UINT format, LONG width) {
    const TextWidth measure = [&](std::u16string_view s) {
        SIZE size{0, 0};
        GetTextExtentPoint32W(hdc, s.data(), static_cast<int>(s.size()), &size);
        return size.cx;
    };
    return LinesOf(WithoutPrefixes(text, format), format, width, measure);
}

} // namespace platform::windows

int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    if (!text || !rect)
        return 0;
    std::u16string_view source = count < 0 ? std::u16string_view(text)
                                           : std::u16string_view(text, static_cast<std::size_t>(count));
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    LONG lineHeight = std::max<LONG>(1, tm.tmHeight);
    const TextWidth width = [&](std::u16string_view s) {
        SIZE size{0, 0};
        GetTextExtentPoint32W(hdc, s.data(), static_cast<int>(s.size()), &size);
        return size.cx;
    };
    LONG avail = rect->right - rect->left;
    std::vector<std::u16string> lines = DrawnLines(hdc, source, format, avail);
    LONG total = lineHeight * static_cast<LONG>(lines.size());
    if (format & DT_CALCRECT) {
        LONG widest = 0;
        for (auto& l : lines)
            widest = std::max(widest, width(l));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    LONG y = rect->top;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        y = rect->bottom - lineHeight;
    // A line too wide for the rectangle ends in "..." after as many characters as fit.
    if (format & DT_END_ELLIPSIS)
        for (auto& l : lines)
            if (width(l) > avail) {
                std::size_t keep = l.size();
                while (keep > 0 && width(l.substr(0, keep) + u"...") > avail)
                    --keep;
                l = l.substr(0, keep) + u"...";
            }
    UINT oldAlign = SetTextAlign(hdc, TA_LEFT | TA_TOP);
    for (auto& l : lines) {
        LONG x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (avail - width(l)) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - width(l);
        UINT options = ((format & DT_NOCLIP) ? 0 : ETO_CLIPPED) | ((format & DT_RTLREADING) ? ETO_RTLREADING : 0);
        ExtTextOutW(hdc, x, y, options, rect, l.data(), static_cast<UINT>(l.size()), nullptr);
        y += lineHeight;
    }
    SetTextAlign(hdc, oldAlign);
    return total;
}
