// Sending messages (on this thread, to another thread, to another process),
// window procedures and the default one, and what controls send their parent.
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/handoff.h"
#include "platform/resources.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/window_registry.h"
#include "windows/window_internal.h"

namespace platform::windows {
namespace {

// Deeper than any dialog needs; stops a procedure that sends itself the
// message it handles before the stack runs out.
constexpr int kMaxSendDepth = 200;
// Real milliseconds SendMessageW waits for another process's window to answer.
constexpr UINT kCrossProcessSendTimeout = 5000;

LRESULT SendToOtherThread(const WindowPtr& window, UINT message, WPARAM wParam, LPARAM lParam, bool& ok) {
    auto target = QueueOf(window->threadId);
    auto me = CurrentQueue();
    ok = false;
    if (!target)
        return 0;
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = window->handle;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->sender = me;
    {
        std::lock_guard g(target->lock);
        if (!target->alive)
            return 0;
        target->incoming.push_back(sent);
    }
    target->wake.notify_all();
    // Waiting, this thread still handles what others send it, so that two
    // threads sending to each other do not stop.
    BeforeHandoff();
    std::unique_lock lock(me->lock);
    while (!sent->done) {
        if (!me->incoming.empty()) {
            lock.unlock();
            HandleIncomingSent(*me);
            lock.lock();
            continue;
        }
        me->wake.wait(lock);
    }
    ok = true;
    return sent->result;
}

// Waits for the answer of another process's window, answering meanwhile
// what is sent to this thread (two processes sending to each other do not
// stop). The owner answers at its next message retrieval or while it waits
// in a send of its own. A receiver that is gone, or gives no answer within
// `timeoutMs` of real time (another process keeps no virtual clock with us),
// ends the wait: false with the last error set.
bool SendToOtherProcess(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs, LRESULT& result) {
    using Clock = std::chrono::steady_clock;
    result = 0;
    unsigned long long reply = SendToSharedWindow(window, message, wParam, lParam);
    if (!reply) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    auto me = CurrentQueue();
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto nextLivenessCheck = Clock::now();
    for (;;) {
        if (auto answer = TakeSharedAnswer(reply)) {
            result = *answer;
            return true;
        }
        HandleIncomingSent(*me);
        TakeCrossProcessMessages();
        auto now = Clock::now();
        DWORD error = 0;
        if (now >= deadline)
            error = ERROR_TIMEOUT;
        else if (now >= nextLivenessCheck) {
            if (!FindSharedWindow(window))
                error = ERROR_INVALID_WINDOW_HANDLE;
            nextLivenessCheck = now + std::chrono::milliseconds(20);
        }
        if (error) {
            // The answer may have come just before the window went.
            if (auto answer = TakeSharedAnswer(reply)) {
                result = *answer;
                return true;
            }
            DropSharedAnswer(reply);
            SetLastError(error);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = Find(window);
    if (!w)
        return 0;
    WNDPROC proc;
    {
        std::lock_guard g(TableLock());
        proc = w->proc;
    }
    auto q = CurrentQueue();
    if (q->sendDepth >= kMaxSendDepth) {
        SetLastError(ERROR_STACK_OVERFLOW);
        return 0;
    }
    ++q->sendDepth;
    LRESULT result = proc ? proc(window, message, wParam, lParam) : 0;
    --q->sendDepth;
    return result;
}

bool HandleIncomingSent(ThreadQueue& queue) {
    bool any = false;
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        {
            std::lock_guard g(queue.lock);
            if (queue.incoming.empty())
                return any;
            sent = queue.incoming.front();
            queue.incoming.pop_front();
        }
        any = true;
        ++queue.inSend;
        LRESULT result = CallProcedure(sent->hwnd, sent->message, sent->wParam, sent->lParam);
        --queue.inSend;
        {
            std::lock_guard g(sent->sender->lock);
            sent->result = result;
            sent->done = true;
        }
        sent->sender->wake.notify_all();
    }
}

LRESULT NotifyCommand(HWND control, UINT code) {
    HWND parent = ParentOf(control);
    if (!parent)
        return 0;
    return SendMessageW(parent, WM_COMMAND, MAKEWPARAM(IdOf(control), code), reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParent(HWND control, NMHDR& header, UINT code) {
    HWND parent = ParentOf(control);
    header.hwndFrom = control;
    header.idFrom = static_cast<UINT_PTR>(IdOf(control));
    header.code = code;
    if (!parent)
        return 0;
    return SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

HBRUSH ControlBrush(HWND control, HDC hdc, UINT message) {
    HWND parent = ParentOf(control);
    if (!parent)
        return reinterpret_cast<HBRUSH>(DefWindowProcW(control, message, reinterpret_cast<WPARAM>(hdc),
                                                       reinterpret_cast<LPARAM>(control)));
    LRESULT r = SendMessageW(parent, message, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(control));
    if (!r)
        r = DefWindowProcW(parent, message, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(control));
    return reinterpret_cast<HBRUSH>(r);
}

HFONT ControlFont(HWND control) {
    auto w = Find(control, false);
    if (w) {
        std::lock_guard g(TableLock());
        if (w->font)
            return w->font;
    }
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

} // namespace platform::windows

using namespace platform;
using namespace platform::windows;

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = Find(window, false);
    if (!w) {
        // A window of another process takes messages through its owner's
        // queue; their parameters cross as numbers (pointers are not carried).
        LRESULT r;
        SendToOtherProcess(window, message, wParam, lParam, kCrossProcessSendTimeout, r);
        return r;
    }
    DWORD thread;
    {
        std::lock_guard g(TableLock());
        thread = w->threadId;
    }
    if (thread == GetCurrentThreadId())
        return CallProcedure(window, message, wParam, lParam);
    bool ok;
    LRESULT r = SendToOtherThread(w, message, wParam, lParam, ok);
    if (!ok)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return r;
}

LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeoutMs,
                            PDWORD_PTR result) {
    if (!Find(window, false)) {
        LRESULT r;
        bool ok = SendToOtherProcess(window, message, wParam, lParam, timeoutMs, r);
        if (ok && result)
            *result = static_cast<DWORD_PTR>(r);
        return ok ? 1 : 0;
    }
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LRESULT r = SendMessageW(window, message, wParam, lParam);
    if (result)
        *result = static_cast<DWORD_PTR>(r);
    return 1;
}

BOOL SendNotifyMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = Find(window);
    if (!w)
        return FALSE;
    if (w->threadId == GetCurrentThreadId()) {
        CallProcedure(window, message, wParam, lParam);
        return TRUE;
    }
    return PostMessageW(window, message, wParam, lParam);
}

BOOL InSendMessage() { return CurrentQueue()->inSend > 0; }

LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!proc)
        return 0;
    return proc(window, message, wParam, lParam);
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = Find(window, false);
    if (!w)
        return 0;
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            SetTextOf(window, cs->lpszName);
        return TRUE;
    }
    case WM_SETTEXT:
        SetTextOf(window, WideFrom(reinterpret_cast<LPCWSTR>(lParam)));
        InvalidateAll(window, true);
        return TRUE;
    case WM_GETTEXT:
        return CopyOut(TextOf(window), reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(TextOf(window).size());
    case WM_SETFONT: {
        {
            std::lock_guard g(TableLock());
            w->font = reinterpret_cast<HFONT>(wParam);
        }
        if (LOWORD(lParam))
            InvalidateAll(window, true);
        return 0;
    }
    case WM_GETFONT: {
        std::lock_guard g(TableLock());
        return reinterpret_cast<LRESULT>(w->font);
    }
    case WM_SETICON: {
        if (wParam != ICON_BIG && wParam != ICON_SMALL)
            return 0;
        std::lock_guard g(TableLock());
        HICON& slot = wParam == ICON_BIG ? w->bigIcon : w->smallIcon;
        HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON: {
        std::lock_guard g(TableLock());
        switch (wParam) {
        case ICON_BIG: return reinterpret_cast<LRESULT>(w->bigIcon);
        case ICON_SMALL: return reinterpret_cast<LRESULT>(w->smallIcon);
        case ICON_SMALL2: return reinterpret_cast<LRESULT>(SmallIconOf(window));
        default: return 0;
        }
    }
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageW(window, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(window, SW_MINIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(window, SW_RESTORE);
            break;
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND: {
        // The icon's background is what lies behind the window: its
        // parent's class brush, the desktop behind a top-level window.
        HBRUSH brush;
        {
            std::lock_guard g(TableLock());
            if (message == WM_ERASEBKGND) {
                brush = w->cls->background;
            } else {
                auto parent = w->parent ? Find(w->parent, false) : nullptr;
                brush = parent ? parent->cls->background : reinterpret_cast<HBRUSH>(COLOR_BACKGROUND + 1);
            }
        }
        if (!brush)
            return 0;
        if (reinterpret_cast<ULONG_PTR>(brush) <= COLOR_INFOBK + 1)
            brush = GetSysColorBrush(static_cast<int>(reinterpret_cast<ULONG_PTR>(brush)) - 1);
        RECT r = ClientRectOf(window);
        FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
        return 1;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        HDC hdc = reinterpret_cast<HDC>(wParam);
        bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
        // A read-only or disabled edit shows the dialog's face, as a static does.
        int back = field ? COLOR_WINDOW : COLOR_BTNFACE;
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(hdc, GetSysColor(back));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(back));
    }
    case WM_KEYF1: {
        // F1 asks for help on the window with the focus, told to it first.
        HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, IdOf(window), window, 0, {0, 0}};
        SendMessageW(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        return 0;
    }
    case WM_SETCURSOR: {
        // The parent may choose for its children; else the class's cursor over the client area.
        if (HWND parent = ParentOf(window))
            if (SendMessageW(parent, WM_SETCURSOR, wParam, lParam))
                return TRUE;
        HCURSOR cursor = w->cls ? w->cls->cursor : nullptr;
        if (LOWORD(lParam) != HTCLIENT || !cursor)
            return FALSE;
        SetCursor(cursor);
        return TRUE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL: {
        // Children pass these on to their parent, top-level windows to their owner.
        HWND up = ParentOf(window);
        if (!up) {
            std::lock_guard g(TableLock());
            up = w->owner;
        }
        return up ? SendMessageW(up, message, wParam, lParam) : 0;
    }
    default:
        return 0;
    }
}

UINT RegisterWindowMessageW(LPCWSTR name) {
    static std::mutex lock;
    static std::vector<std::u16string> names;
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard g(lock);
    std::u16string key = FoldCase(name); // names compare without case
    auto it = std::find(names.begin(), names.end(), key);
    if (it == names.end())
        it = names.insert(names.end(), key);
    return 0xC000 + static_cast<UINT>(it - names.begin());
}
