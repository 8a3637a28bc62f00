/*
 * Keeps one WH_MSGFILTER hook per thread, counted across nested ModalMessageFilter objects: the
 * first object installs it and the last removes it. The hook offers each dialog-box message of the
 * modal loop to CWnd::WalkPreTranslateTree.
 */
#include "message_filter.h"

#include "classlib/wnd.h"
#include "platform/sync.h"

namespace classlib {
namespace {

thread_local HHOOK t_hook = nullptr;
thread_local int t_users = 0;

LRESULT FilterProc(int code, WPARAM wParam, LPARAM lParam) {
    // TRUE tells the modal loop the message was processed, so the loop neither translates nor
    // dispatches it.
    if (code == MSGF_DIALOGBOX && CWnd::WalkPreTranslateTree(reinterpret_cast<MSG*>(lParam)))
        return TRUE;
    return CallNextHookEx(t_hook, code, wParam, lParam);
}

} // namespace

ModalMessageFilter::ModalMessageFilter() {
    if (t_users++ == 0)
        t_hook = SetWindowsHookExW(WH_MSGFILTER, &FilterProc, nullptr, GetCurrentThreadId());
}

ModalMessageFilter::~ModalMessageFilter() {
    // A failed install leaves t_hook null; the count still returns to zero.
    if (--t_users == 0 && t_hook) {
        UnhookWindowsHookEx(t_hook);
        t_hook = nullptr;
    }
}

} // namespace classlib
