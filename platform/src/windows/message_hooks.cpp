// Message filters (WH_MSGFILTER): per-thread chains of hook procedures that
// the modal loops call before they handle a message.
#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/sync.h"
#include "windows/window_internal.h"

namespace platform::windows {
namespace {

struct Hook {
    HOOKPROC proc;
    DWORD thread;
};

struct Hooks {
    std::mutex lock;
    std::map<std::uintptr_t, Hook> installed;
    // Each thread's chain, the hook installed last first.
    std::map<DWORD, std::vector<std::uintptr_t>> chains;
    std::uintptr_t next = 1;
};

Hooks& H() {
    static Hooks hooks;
    return hooks;
}

// A chain being walked on this thread: CallNextHookEx goes on from `at`.
// Calls nest when a hook procedure runs a modal loop of its own.
struct Walk {
    std::vector<std::uintptr_t> chain;
    std::size_t at = 0;
};
thread_local std::vector<Walk*> t_walks;

HOOKPROC ProcOf(std::uintptr_t id) {
    std::lock_guard g(H().lock);
    auto it = H().installed.find(id);
    return it == H().installed.end() ? nullptr : it->second.proc;
}

// Calls the first hook still installed from walk.at on; 0 when none is left.
LRESULT CallFrom(Walk& walk, int code, WPARAM wParam, LPARAM lParam) {
    for (; walk.at < walk.chain.size(); ++walk.at) {
        if (HOOKPROC proc = ProcOf(walk.chain[walk.at]))
            return proc(code, wParam, lParam);
    }
    return 0;
}

} // namespace
} // namespace platform::windows

using namespace platform;
using namespace platform::windows;

HHOOK SetWindowsHookExW(int hookId, HOOKPROC proc, HINSTANCE module, DWORD threadId) {
    if (hookId != WH_MSGFILTER) {
        SetLastError(ERROR_INVALID_HOOK_FILTER);
        return nullptr;
    }
    if (!proc) {
        SetLastError(ERROR_INVALID_FILTER_PROC);
        return nullptr;
    }
    if (threadId == 0) {
        // A system-wide hook: it would need a module, and nothing here sets one.
        SetLastError(module ? ERROR_INVALID_PARAMETER : ERROR_HOOK_NEEDS_HMOD);
        return nullptr;
    }
    std::lock_guard g(H().lock);
    std::uintptr_t id = H().next++;
    H().installed[id] = Hook{proc, threadId};
    auto& chain = H().chains[threadId];
    chain.insert(chain.begin(), id);
    return reinterpret_cast<HHOOK>(id);
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    auto id = reinterpret_cast<std::uintptr_t>(hook);
    std::lock_guard g(H().lock);
    auto it = H().installed.find(id);
    if (it == H().installed.end()) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    auto chain = H().chains.find(it->second.thread);
    chain->second.erase(std::remove(chain->second.begin(), chain->second.end(), id), chain->second.end());
    if (chain->second.empty())
        H().chains.erase(chain);
    H().installed.erase(it);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK, int code, WPARAM wParam, LPARAM lParam) {
    if (t_walks.empty())
        return 0;
    Walk& walk = *t_walks.back();
    std::size_t at = walk.at;
    ++walk.at;
    LRESULT result = CallFrom(walk, code, wParam, lParam);
    walk.at = at; // a hook may call on more than once
    return result;
}

BOOL CallMsgFilterW(LPMSG msg, int code) {
    if (!msg)
        return FALSE;
    Walk walk;
    {
        std::lock_guard g(H().lock);
        auto it = H().chains.find(GetCurrentThreadId());
        if (it == H().chains.end())
            return FALSE;
        walk.chain = it->second;
    }
    t_walks.push_back(&walk);
    LRESULT result = CallFrom(walk, code, 0, reinterpret_cast<LPARAM>(msg));
    t_walks.pop_back();
    return result != 0 ? TRUE : FALSE;
}
