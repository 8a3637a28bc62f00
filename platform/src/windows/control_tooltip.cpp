// Tooltips: their tools and the texts the tips would show.
#include <algorithm>
#include <cstddef>

#include "platform/resources.h"
#include "windows/controls_internal.h"

namespace platform::windows {
namespace {

struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE instance = nullptr;
    bool callback = false;
    std::u16string text;
    LPARAM lParam = 0;
};

struct TooltipData : ControlData {
    std::vector<Tool> tools;
    bool active = true;
    int maxWidth = -1;
    COLORREF back = CLR_INVALID;
    COLORREF textColour = CLR_INVALID;
};

// A text given as a string id of `instance` or as the text itself.
std::u16string TextFrom(HINSTANCE instance, LPCWSTR text) {
    if (!text)
        return {};
    if (!IS_INTRESOURCE(text))
        return WideFrom(text);
    LPCWSTR found = nullptr;
    int n = LoadStringW(instance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)),
                        reinterpret_cast<LPWSTR>(&found), 0);
    return n > 0 && found ? std::u16string(found, static_cast<std::size_t>(n)) : std::u16string();
}

void SetText(Tool& tool, const TOOLINFOW& info) {
    tool.callback = info.lpszText == LPSTR_TEXTCALLBACKW;
    tool.text = tool.callback ? std::u16string() : TextFrom(info.hinst, info.lpszText);
    tool.instance = info.hinst;
}

Tool* FindTool(TooltipData& d, HWND hwnd, UINT_PTR id) {
    auto it = std::find_if(d.tools.begin(), d.tools.end(),
                           [&](const Tool& t) { return t.hwnd == hwnd && t.id == id; });
    return it == d.tools.end() ? nullptr : &*it;
}

const TOOLINFOW* Info(LPARAM lParam) {
    auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
    // The first versions of the record lack lParam and lpReserved.
    return info && info->cbSize >= offsetof(TOOLINFOW, lParam) ? info : nullptr;
}

// The tool's text now, asking its window when it supplies it on request.
std::u16string TextOfTool(HWND tooltip, Tool& tool) {
    if (!tool.callback)
        return tool.text;
    NMTTDISPINFOW info{};
    info.hdr = {tooltip, tool.id, TTN_GETDISPINFOW};
    info.lpszText = info.szText;
    info.uFlags = tool.flags;
    info.lParam = tool.lParam;
    SendMessageW(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
    std::u16string text;
    if (info.lpszText == info.szText || !info.lpszText)
        text = std::u16string(info.szText, std::find(info.szText, info.szText + 80, u'\0'));
    else if (info.lpszText != LPSTR_TEXTCALLBACKW)
        text = TextFrom(info.hinst, info.lpszText);
    if (info.uFlags & TTF_DI_SETITEM) { // keep it: do not ask again
        tool.callback = false;
        tool.text = text;
    }
    return text;
}

} // namespace

std::optional<std::u16string> TooltipTextFor(HWND tooltip, HWND control) {
    auto d = ControlOf<TooltipData>(tooltip);
    if (!d || !d->active)
        return std::nullopt;
    for (auto& tool : d->tools) {
        bool isControl = (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) == control
                                                     : tool.hwnd == control;
        if (isControl)
            return TextOfTool(tooltip, tool);
    }
    return std::nullopt;
}

LRESULT TooltipProc(HWND tooltip, UINT message, WPARAM wParam, LPARAM lParam) {
    auto d = EnsureControl<TooltipData>(tooltip);
    if (!d)
        return 0;
    switch (message) {
    case TTM_ADDTOOLW: {
        auto* info = Info(lParam);
        if (!info)
            return FALSE;
        Tool tool;
        tool.flags = info->uFlags;
        tool.hwnd = info->hwnd;
        tool.id = info->uId;
        tool.rect = info->rect;
        tool.lParam = info->cbSize >= offsetof(TOOLINFOW, lpReserved) ? info->lParam : 0;
        SetText(tool, *info);
        // A tool added again replaces the one it names.
        if (Tool* old = FindTool(*d, tool.hwnd, tool.id))
            *old = tool;
        else
            d->tools.push_back(tool);
        return TRUE;
    }
    case TTM_DELTOOLW:
        if (auto* info = Info(lParam))
            std::erase_if(d->tools, [&](const Tool& t) { return t.hwnd == info->hwnd && t.id == info->uId; });
        return 0;
    case TTM_UPDATETIPTEXTW:
        if (auto* info = Info(lParam))
            if (Tool* tool = FindTool(*d, info->hwnd, info->uId))
                SetText(*tool, *info);
        return 0;
    case TTM_GETTEXTW: {
        auto* info = reinterpret_cast<TOOLINFOW*>(lParam);
        if (!Info(lParam) || !info->lpszText)
            return 0;
        Tool* tool = FindTool(*d, info->hwnd, info->uId);
        std::u16string text = tool ? TextOfTool(tooltip, *tool) : std::u16string();
        // wParam: the buffer's size in characters; 0 from callers that predate it (80 then).
        CopyOut(text, info->lpszText, wParam ? static_cast<int>(wParam) : 80);
        return 0;
    }
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(d->tools.size());
    case TTM_ACTIVATE:
        d->active = wParam != 0;
        return 0;
    case TTM_SETMAXTIPWIDTH: {
        int old = d->maxWidth;
        d->maxWidth = static_cast<int>(lParam);
        return old;
    }
    case TTM_GETMAXTIPWIDTH:
        return d->maxWidth;
    case TTM_SETTIPBKCOLOR:
        d->back = static_cast<COLORREF>(wParam);
        return 0;
    case TTM_GETTIPBKCOLOR:
        return d->back == CLR_INVALID ? GetSysColor(COLOR_INFOBK) : d->back;
    case TTM_SETTIPTEXTCOLOR:
        d->textColour = static_cast<COLORREF>(wParam);
        return 0;
    case TTM_RELAYEVENT: // the mouse never rests anywhere here: nothing to time
    case TTM_UPDATE:
        return 0;
    default:
        return DefWindowProcW(tooltip, message, wParam, lParam);
    }
}

} // namespace platform::windows
