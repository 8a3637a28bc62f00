// Tooltips: tools with their rectangles and texts; the tip shows the text
// of the tool under a relayed mouse move while the control is active.
#include <algorithm>
#include <vector>

#include "platform/tooltips.h"
#include "windows/controls_internal.h"

namespace platform::windows {
namespace {

struct Tool {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT flags = 0;
    RECT rect{};
    std::u16string text;
};

struct TooltipData : ControlData {
    std::vector<Tool> tools;
    bool active = true;
    int maxWidth = -1;
    const Tool* shown = nullptr;
};

Tool* FindTool(TooltipData& d, const TOOLINFOW* info) {
    if (!info)
        return nullptr;
    auto it = std::find_if(d.tools.begin(), d.tools.end(),
                           [&](const Tool& t) { return t.window == info->hwnd && t.id == info->uId; });
    return it == d.tools.end() ? nullptr : &*it;
}

void Pop(HWND tip, TooltipData& d) {
    d.shown = nullptr;
    ShowWindow(tip, SW_HIDE);
}

// The tool of `window` whose rectangle holds the point (client coordinates).
const Tool* ToolAt(const TooltipData& d, HWND window, POINT point) {
    for (const Tool& t : d.tools) {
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

void Show(HWND tip, TooltipData& d, const Tool& tool, POINT point) {
    d.shown = &tool;
    SetWindowTextW(tip, tool.text.c_str());
    ClientToScreen(tool.window, &point);
    int width = static_cast<int>(tool.text.size()) * 7 + 8;
    if (d.maxWidth > 0)
        width = std::min(width, d.maxWidth);
    SetWindowPos(tip, HWND_TOPMOST, point.x, point.y + 20, width, 20, SWP_NOACTIVATE);
    ShowWindow(tip, SW_SHOWNOACTIVATE);
}

void Relay(HWND tip, TooltipData& d, const MSG& msg) {
    switch (msg.message) {
    case WM_MOUSEMOVE: {
        const Tool* tool = d.active ? ToolAt(d, msg.hwnd, {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)})
                                    : nullptr;
        if (!tool)
            Pop(tip, d);
        else if (tool != d.shown)
            Show(tip, d, *tool, {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)});
        break;
    }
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

LRESULT TooltipProc(HWND tip, UINT message, WPARAM wParam, LPARAM lParam) {
    auto d = EnsureControl<TooltipData>(tip);
    if (!d)
        return 0;
    switch (message) {
    case TTM_ADDTOOLW: {
        auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
        if (!info || FindTool(*d, info))
            return FALSE;
        Tool tool{info->hwnd, info->uId, info->uFlags, info->rect, info->lpszText ? info->lpszText : u""};
        d->shown = nullptr; // the vector may move
        d->tools.push_back(tool);
        return TRUE;
    }
    case TTM_DELTOOLW:
        if (Tool* t = FindTool(*d, reinterpret_cast<const TOOLINFOW*>(lParam))) {
            Pop(tip, *d);
            d->tools.erase(d->tools.begin() + (t - d->tools.data()));
        }
        return 0;
    case TTM_UPDATETIPTEXTW:
        if (Tool* t = FindTool(*d, reinterpret_cast<const TOOLINFOW*>(lParam))) {
            t->text = reinterpret_cast<const TOOLINFOW*>(lParam)->lpszText
                          ? reinterpret_cast<const TOOLINFOW*>(lParam)->lpszText
                          : u"";
            if (d->shown == t)
                SetWindowTextW(tip, t->text.c_str());
        }
        return 0;
    case TTM_GETTEXTW: {
        auto* info = reinterpret_cast<TOOLINFOW*>(lParam);
        Tool* t = FindTool(*d, info);
        if (t && info->lpszText) {
            std::size_t n = std::min<std::size_t>(t->text.size(), wParam ? wParam - 1 : 79);
            std::copy_n(t->text.begin(), n, info->lpszText);
            info->lpszText[n] = 0;
        }
        return 0;
    }
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(d->tools.size());
    case TTM_ACTIVATE:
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
            FillRect(hdc, &client, GetSysColorBrush(COLOR_INFOBK));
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
