// Tooltips: tools with their rectangles and texts; the tip shows the text
// of the tool under a relayed mouse move while the control is active.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/resources.h"

#include "platform/tooltips.h"
#include "windows/controls_internal.h"

namespace platform::windows {
namespace {

// A tool is identified by its window and id. With TTF_IDISHWND the id is a window handle, and that
// window's client area replaces `rect`.
struct Tool {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT flags = 0;
    RECT rect{};
    std::u16string text;
    bool callback = false; // the text is asked of `window` each time
    LPARAM lParam = 0;
};

// `shown` points into `tools`, so it is cleared before any insertion or removal. A `maxWidth` of
// -1 means no limit, and `back` of CLR_INVALID means the system info colour.
struct TooltipData : ControlData {
    std::vector<Tool> tools;
    bool active = true;
    int maxWidth = -1;
    COLORREF back = CLR_INVALID;
    const Tool* shown = nullptr;
};

// A text given as a string id of `instance` or as the text itself.
std::u16string TextFrom(HINSTANCE instance, LPCWSTR text) {
    if (!text)
        return {};
    if (!IS_INTRESOURCE(text))
        return WideFrom(text);
    LPCWSTR found = nullptr;
    // With a buffer size of 0, LoadStringW stores a read-only pointer to the resource string and
    // returns its length. The string is not NUL-terminated, hence the explicit length.
    int n = LoadStringW(instance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)),
                        reinterpret_cast<LPWSTR>(&found), 0);
    return n > 0 && found ? std::u16string(found, static_cast<std::size_t>(n)) : std::u16string();
}

void SetText(Tool& tool, const TOOLINFOW& info) {
    // A callback text leaves `text` empty until TextOfTool asks for it.
    tool.callback = info.lpszText == LPSTR_TEXTCALLBACKW;
    tool.text = tool.callback ? std::u16string() : TextFrom(info.hinst, info.lpszText);
}

// The tool's text now, asking its window when it supplies it on request.
std::u16string TextOfTool(HWND tip, Tool& tool) {
    if (!tool.callback)
        return tool.text;
    // The request offers the structure's own buffer and carries the tool's flags and lParam to the
    // owning window.
    NMTTDISPINFOW info{};
    info.hdr = {tip, tool.id, TTN_GETDISPINFOW};
    info.lpszText = info.szText;
    info.uFlags = tool.flags;
    info.lParam = tool.lParam;
    SendMessageW(tool.window, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
    std::u16string text;
    // A reply in the built-in buffer, or a null pointer, is read up to the first NUL within 80
    // characters. Another pointer is read as a string or a string id of `hinst`. The callback
    // marker yields empty text.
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

// A tool is found by its window and id pair. Null input or no match gives null.
Tool* FindTool(TooltipData& d, const TOOLINFOW* info) {
    if (!info)
        return nullptr;
    auto it = std::find_if(d.tools.begin(), d.tools.end(),
                           [&](const Tool& t) { return t.window == info->hwnd && t.id == info->uId; });
    return it == d.tools.end() ? nullptr : &*it;
}

void Pop(HWND tip, TooltipData& d) {
    // Forgetting the shown tool makes the next move over any tool show it again.
    d.shown = nullptr;
    ShowWindow(tip, SW_HIDE);
}

// The tool of `window` whose rectangle holds the point (client coordinates).
Tool* ToolAt(TooltipData& d, HWND window, POINT point) {
    // The first matching tool in the order added wins. For TTF_IDISHWND tools the client rectangle
    // is read at the time of the call.
    for (Tool& t : d.tools) {
        if (t.window != window)
            continue;
        RECT r = t.rect;
        if (t.flags & TTF_IDISHWND)
            GetClientRect(reinterpret_cast<HWND>(t.id), &r);
        if (PtInRect(&r, point))
            return &t;
    }
    return nullptr;
}

void Show(HWND tip, TooltipData& d, Tool& tool, POINT point) {
    d.shown = &tool;
    SetWindowTextW(tip, TextOfTool(tip, tool).c_str());
    ClientToScreen(tool.window, &point);
    // The width is estimated at 7 pixels a character plus 8, so 10 characters give 78, capped by
    // `maxWidth` when set. The tip is 20 high and sits 20 pixels below the cursor.
    int width = static_cast<int>(tool.text.size()) * 7 + 8;
    if (d.maxWidth > 0)
        width = std::min(width, d.maxWidth);
    SetWindowPos(tip, HWND_TOPMOST, point.x, point.y + 20, width, 20, SWP_NOACTIVATE);
    ShowWindow(tip, SW_SHOWNOACTIVATE);
}

void Relay(HWND tip, TooltipData& d, const MSG& msg) {
    switch (msg.message) {
    case WM_MOUSEMOVE: {
        // When inactive no tool is found, so any move hides the tip. Moving within the same tool
        // leaves it as shown.
        Tool* tool = d.active ? ToolAt(d, msg.hwnd, {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)})
                                    : nullptr;
        if (!tool)
            Pop(tip, d);
        else if (tool != d.shown)
            Show(tip, d, *tool, {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)});
        break;
    }
    // Any press or release of either button hides the tip.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        Pop(tip, d);
        break;
    default:
        break;
    }
}

} // namespace

// The first tool for `control` is returned, matched by its id handle with TTF_IDISHWND or by its
// window otherwise. The result is empty when the tip is inactive or no tool matches.
std::optional<std::u16string> TooltipTextFor(HWND tip, HWND control) {
    auto d = ControlOf<TooltipData>(tip);
    if (!d || !d->active)
        return std::nullopt;
    for (auto& tool : d->tools) {
        bool isControl = (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) == control
                                                     : tool.window == control;
        if (isControl)
            return TextOfTool(tip, tool);
    }
    return std::nullopt;
}

LRESULT TooltipProc(HWND tip, UINT message, WPARAM wParam, LPARAM lParam) {
    auto d = EnsureControl<TooltipData>(tip);
    if (!d)
        return 0;
    switch (message) {
    case TTM_ADDTOOLW: {
        auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
        // A second tool with the same window and id is refused.
        if (!info || FindTool(*d, info))
            return FALSE;
        Tool tool{info->hwnd, info->uId, info->uFlags, info->rect};
        SetText(tool, *info);
        // The first versions of the record lack lParam.
        tool.lParam = info->cbSize >= offsetof(TOOLINFOW, lpReserved) ? info->lParam : 0;
        d->shown = nullptr; // the vector may move
        d->tools.push_back(tool);
        return TRUE;
    }
    case TTM_DELTOOLW:
        if (Tool* t = FindTool(*d, reinterpret_cast<const TOOLINFOW*>(lParam))) {
            Pop(tip, *d);
            // The tool's position comes from its distance to the start of the vector.
            d->tools.erase(d->tools.begin() + (t - d->tools.data()));
        }
        return 0;
    case TTM_UPDATETIPTEXTW:
        if (Tool* t = FindTool(*d, reinterpret_cast<const TOOLINFOW*>(lParam))) {
            SetText(*t, *reinterpret_cast<const TOOLINFOW*>(lParam));
            // A tip on screen takes the new text at once.
            if (d->shown == t)
                SetWindowTextW(tip, TextOfTool(tip, *t).c_str());
        }
        return 0;
    case TTM_GETTEXTW: {
        auto* info = reinterpret_cast<TOOLINFOW*>(lParam);
        Tool* t = FindTool(*d, info);
        // wParam: the buffer's size in characters; 0 from callers that predate it (80 then).
        if (t && info->lpszText)
            CopyOut(TextOfTool(tip, *t), info->lpszText, wParam ? static_cast<int>(wParam) : 80);
        return 0;
    }
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(d->tools.size());
    case TTM_ACTIVATE:
        // Deactivating also hides a tip that is showing.
        d->active = wParam != 0;
        if (!d->active)
            Pop(tip, *d);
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
        InvalidateRect(tip, nullptr, TRUE);
        return 0;
    case TTM_GETTIPBKCOLOR:
        // Without a custom colour, the system info colour is reported.
        return d->back == CLR_INVALID ? GetSysColor(COLOR_INFOBK) : d->back;
    case TTM_SETTIPTEXTCOLOR:
        return 0;
    case TTM_RELAYEVENT:
        if (auto* msg = reinterpret_cast<const MSG*>(lParam))
            Relay(tip, *d, *msg);
        return 0;
    case TTM_POP:
        Pop(tip, *d);
        return 0;
    case TTM_UPDATE:
        InvalidateRect(tip, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (HDC hdc = BeginPaint(tip, &ps)) {
            RECT client = ClientRectOf(tip);
            // A custom background gets a brush made and deleted on each paint. The text is inset 3
            // pixels sideways and 2 vertically inside the frame.
            if (d->back == CLR_INVALID) {
                FillRect(hdc, &client, GetSysColorBrush(COLOR_INFOBK));
            } else {
                HBRUSH back = CreateSolidBrush(d->back);
                FillRect(hdc, &client, back);
                DeleteObject(back);
            }
            FrameRect(hdc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&client, -3, -2);
            DrawControlText(tip, hdc, TextOf(tip), client, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
        EndPaint(tip, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProcW(tip, message, wParam, lParam);
    }
}

} // namespace platform::windows
