// One message queue per thread: posted messages, WM_PAINT and WM_TIMER made
// when asked for, and the loop calls that take them.
#include <algorithm>
#include <optional>
#include <unordered_map>

#include "platform/clock.h"
#include "platform/handoff.h"
#include "platform/sync.h"
#include "platform/window_registry.h"
#include "windows/dialog_internal.h"
#include "windows/window_internal.h"

namespace platform::windows {
namespace {

struct Queues {
    std::mutex lock;
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> byThread;
};

Queues& Q() {
    static Queues* q = new Queues;
    return *q;
}

// The thread's queue, made on first use and retired when the thread ends:
// whoever still waits on a message sent to it gets 0.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder() {
        if (!queue)
            return;
        {
            std::lock_guard g(Q().lock);
            Q().byThread.erase(queue->threadId);
        }
        std::deque<std::shared_ptr<SentMessage>> pending;
        {
            std::lock_guard g(queue->lock);
            queue->alive = false;
            pending.swap(queue->incoming);
        }
        for (auto& sent : pending) {
            {
                std::lock_guard g(sent->sender->lock);
                sent->done = true;
            }
            sent->sender->wake.notify_all();
        }
    }
};

thread_local QueueHolder holder;

// USER_TIMER_MINIMUM: shorter periods run at this one.
constexpr UINT kTimerMinimum = 10;
// Polling interval for messages of other processes while a loop waits.
constexpr auto kCrossProcessPoll = std::chrono::milliseconds(5);

bool InRange(UINT message, UINT min, UINT max) {
    return (min == 0 && max == 0) || (message >= min && message <= max);
}

bool ForWindow(HWND target, HWND filter) {
    return !filter || target == filter || IsChild(filter, target);
}

// A window of this thread that needs painting (parents before children).
// Hidden windows keep what needs painting until they show, as on Windows.
HWND WindowToPaint(DWORD thread, HWND filter) {
    for (auto& w : WindowsOfThread(thread)) {
        bool pending;
        {
            std::lock_guard g(TableLock());
            pending = w->updatePending;
        }
        if (pending && ForWindow(w->handle, filter) && IsWindowVisible(w->handle))
            return w->handle;
    }
    return nullptr;
}

bool ProcessHasSharedWindows() {
    for (auto& w : AllWindows()) {
        std::lock_guard g(TableLock());
        if (w->shared)
            return true;
    }
    return false;
}

} // namespace

std::shared_ptr<ThreadQueue> CurrentQueue() {
    if (!holder.queue) {
        auto q = std::make_shared<ThreadQueue>();
        q->threadId = GetCurrentThreadId();
        {
            std::lock_guard g(Q().lock);
            Q().byThread[q->threadId] = q;
        }
        holder.queue = q;
    }
    return holder.queue;
}

std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId) {
    if (threadId == GetCurrentThreadId())
        return CurrentQueue();
    std::lock_guard g(Q().lock);
    auto it = Q().byThread.find(threadId);
    return it == Q().byThread.end() ? nullptr : it->second;
}

void TakeCrossProcessMessages() {
    if (!SharedWindowMessagesWaiting())
        return;
    for (auto& m : TakeSharedWindowMessages()) {
        if (m.message == kShowWindowRequest)
            ShowWindow(m.hwnd, static_cast<int>(m.wParam));
        else if (m.reply)
            AnswerSharedMessage(m.reply, SendMessageW(m.hwnd, m.message, m.wParam, m.lParam));
        else
            PostMessageW(m.hwnd, m.message, m.wParam, m.lParam);
    }
}

void DropTimersOf(HWND window) {
    std::vector<std::shared_ptr<ThreadQueue>> queues;
    {
        std::lock_guard g(Q().lock);
        for (auto& [id, q] : Q().byThread)
            queues.push_back(q);
    }
    for (auto& q : queues) {
        std::lock_guard g(q->lock);
        std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == window; });
        std::erase_if(q->posted, [&](const MSG& m) { return m.hwnd == window && m.message == WM_TIMER; });
    }
}

bool NextMessage(MSG& msg, HWND filter, UINT min, UINT max, bool remove, bool wait,
                 const std::function<bool()>& idle) {
    auto q = CurrentQueue();
    for (;;) {
        HandleIncomingSent(*q);
        TakeCrossProcessMessages();
        {
            std::lock_guard g(q->lock);
            auto it = std::find_if(q->posted.begin(), q->posted.end(), [&](const MSG& m) {
                return InRange(m.message, min, max) && ForWindow(m.hwnd, filter);
            });
            if (it != q->posted.end()) {
                msg = *it;
                if (remove)
                    q->posted.erase(it);
                q->lastTime = static_cast<LONG>(msg.time);
                return true;
            }
            if (q->quit && !filter && InRange(WM_QUIT, min, max)) {
                msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q->quitCode), 0, GetTickCount(), {0, 0}};
                if (remove)
                    q->quit = false;
                return true;
            }
        }
        if (InRange(WM_PAINT, min, max))
            if (HWND paint = WindowToPaint(q->threadId, filter)) {
                msg = MSG{paint, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
                return true;
            }
        ULONGLONG now = GetTickCount64();
        std::optional<ULONGLONG> nextDue;
        {
            std::lock_guard g(q->lock);
            for (auto& t : q->timers) {
                if (!InRange(WM_TIMER, min, max) || (t.hwnd && !ForWindow(t.hwnd, filter)))
                    continue;
                if (t.due <= now) {
                    msg = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), static_cast<DWORD>(now),
                              {0, 0}};
                    if (remove)
                        t.due = now + t.elapse;
                    return true;
                }
                nextDue = std::min(nextDue.value_or(t.due), t.due);
            }
        }
        if (!wait)
            return false;
        // What the idle step did may be all its caller waits for (a dialog ended).
        if (idle && idle())
            return false;
        if (nextDue && IsVirtualClock()) {
            AdvanceVirtualClock(*nextDue - now);
            continue;
        }
        BeforeHandoff();
        std::unique_lock lock(q->lock);
        if (!q->posted.empty() || !q->incoming.empty() || q->quit)
            continue;
        if (nextDue)
            q->wake.wait_for(lock, std::chrono::milliseconds(*nextDue - now));
        else if (ProcessHasSharedWindows())
            q->wake.wait_for(lock, kCrossProcessPoll);
        else
            q->wake.wait(lock);
    }
}

} // namespace platform::windows

using namespace platform;
using namespace platform::windows;

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window)
        return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
    auto w = Find(window, false);
    if (!w) {
        if (PostToSharedWindow(window, message, wParam, lParam))
            return TRUE;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto q = QueueOf(w->threadId);
    if (!q) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard g(q->lock);
        if (!q->alive) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        q->posted.push_back(MSG{window, message, wParam, lParam, GetTickCount(), {0, 0}});
    }
    q->wake.notify_all();
    return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    auto q = QueueOf(threadId);
    if (!q) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    {
        std::lock_guard g(q->lock);
        q->posted.push_back(MSG{nullptr, message, wParam, lParam, GetTickCount(), {0, 0}});
    }
    q->wake.notify_all();
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    auto q = CurrentQueue();
    {
        std::lock_guard g(q->lock);
        q->quit = true;
        q->quitCode = exitCode;
    }
    q->wake.notify_all();
}

BOOL PeekMessageW(LPMSG msg, HWND window, UINT min, UINT max, UINT removeFlags) {
    if (!msg)
        return FALSE;
    return NextMessage(*msg, window, min, max, (removeFlags & PM_REMOVE) != 0, false) ? TRUE : FALSE;
}

BOOL GetMessageW(LPMSG msg, HWND window, UINT min, UINT max) {
    if (!msg || (window && !IsWindow(window))) {
        SetLastError(msg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return -1;
    }
    // The program's own loop: its scripted user may act on its window here,
    // and the loop looks at what the user did, as a real user's input wakes it.
    NextMessage(*msg, window, min, max, true, true, [] {
        if (ProgramLoopIdle())
            PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
        return false;
    });
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WaitMessage() {
    MSG msg;
    NextMessage(msg, nullptr, 0, 0, false, true);
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    WPARAM key = msg->wParam;
    // F1 becomes a help request, whatever the window does with the key itself.
    if (key == VK_F1 && msg->message == WM_KEYDOWN)
        return PostMessageW(msg->hwnd, WM_KEYF1, 0, 0);
    WCHAR c = 0;
    if (key == VK_RETURN || key == VK_ESCAPE || key == VK_BACK || key == VK_TAB || key == VK_SPACE)
        c = static_cast<WCHAR>(key);
    else if (key >= '0' && key <= '9')
        c = static_cast<WCHAR>(key);
    else if (key >= 'A' && key <= 'Z')
        // With Ctrl held a letter makes its control character (Ctrl+C is 3).
        c = static_cast<WCHAR>(GetKeyState(VK_CONTROL) < 0 ? key - 'A' + 1 : key - 'A' + 'a');
    if (!c)
        return FALSE;
    UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    return PostMessageW(msg->hwnd, charMessage, c, msg->lParam);
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    auto w = Find(msg->hwnd);
    if (!w)
        return 0;
    if (w->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
        return 0;
    }
    if (msg->message == WM_PAINT)
        BeforePaint(msg->hwnd);
    LRESULT r = CallProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // A procedure that ignores WM_PAINT would get it for ever.
    if (msg->message == WM_PAINT)
        ValidateRect(msg->hwnd, nullptr);
    return r;
}

LONG GetMessageTime() { return CurrentQueue()->lastTime; }

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    if (window && !Find(window))
        return 0;
    auto q = CurrentQueue();
    elapseMs = std::max(elapseMs, kTimerMinimum);
    std::lock_guard g(q->lock);
    if (!window) {
        // Timers without a window get an id of their own unless `id` names one.
        bool known = std::any_of(q->timers.begin(), q->timers.end(),
                                 [&](const Timer& t) { return !t.hwnd && t.id == id && id; });
        if (!known) {
            id = 0x7FF0;
            while (std::any_of(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.id == id; }))
                ++id;
        }
    }
    std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == window && t.id == id; });
    q->timers.push_back(Timer{window, id, elapseMs, proc, GetTickCount64() + elapseMs});
    return window && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    auto q = CurrentQueue();
    std::lock_guard g(q->lock);
    auto before = q->timers.size();
    std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == window && t.id == id; });
    // A WM_TIMER already taken for it is not delivered afterwards.
    std::erase_if(q->posted, [&](const MSG& m) { return m.hwnd == window && m.message == WM_TIMER && m.wParam == id; });
    if (q->timers.size() == before) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
