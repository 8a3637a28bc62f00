// The process's windows by handle, and the handles they get.
#include <algorithm>

#include "platform/machine.h"
#include "platform/window_registry.h"
#include "windows/window_internal.h"

namespace platform::windows {
namespace {

struct Table {
    std::recursive_mutex lock;
    std::unordered_map<HWND, WindowPtr> windows;
    // The block of machine-unique handles this process hands out.
    ULONG_PTR next = 0;
    ULONG left = 0;
};

Table& T() {
    static Table* t = [] {
        auto* table = new Table; // lives as long as the process: windows may outlive statics
        AddMachineResetHook([table] {
            std::lock_guard g(table->lock);
            table->left = 0; // the new machine hands out its own handles
        });
        return table;
    }();
    return *t;
}

constexpr ULONG kHandleBlock = 1024;

} // namespace

std::recursive_mutex& TableLock() { return T().lock; }

WindowPtr Find(HWND window, bool setError) {
    {
        std::lock_guard g(T().lock);
        auto it = T().windows.find(window);
        if (it != T().windows.end())
            return it->second;
    }
    if (setError)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
}

std::vector<WindowPtr> WindowsOfThread(DWORD threadId) {
    std::vector<WindowPtr> out;
    std::lock_guard g(T().lock);
    for (auto& [h, w] : T().windows)
        if (w->threadId == threadId)
            out.push_back(w);
    // In creation order (handles grow), so that parents come before children.
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a->handle < b->handle; });
    return out;
}

std::vector<WindowPtr> AllWindows() {
    std::vector<WindowPtr> out;
    std::lock_guard g(T().lock);
    for (auto& [h, w] : T().windows)
        out.push_back(w);
    return out;
}

void InsertWindow(const WindowPtr& window) {
    std::lock_guard g(T().lock);
    T().windows[window->handle] = window;
}

void RemoveWindow(HWND window) {
    std::lock_guard g(T().lock);
    T().windows.erase(window);
}

HWND AllocateHandle() {
    std::lock_guard g(T().lock);
    if (T().left == 0) {
        T().next = ReserveWindowHandles(kHandleBlock);
        T().left = kHandleBlock;
    }
    HWND h = reinterpret_cast<HWND>(T().next);
    T().next += 4;
    --T().left;
    return h;
}

std::u16string WideFrom(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

int CopyOut(std::u16string_view text, LPWSTR buffer, int chars) {
    if (!buffer || chars <= 0)
        return 0;
    int n = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(chars - 1)));
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

std::u16string TextOf(HWND window) {
    auto w = Find(window, false);
    if (!w)
        return {};
    std::lock_guard g(T().lock);
    return w->text;
}

bool SetTextOf(HWND window, std::u16string_view text) {
    auto w = Find(window, false);
    if (!w)
        return false;
    bool shared;
    {
        std::lock_guard g(T().lock);
        w->text = text;
        // The machine's record is only rewritten for a new caption.
        shared = w->shared && w->sharedCaption != text;
        if (shared)
            w->sharedCaption = text;
    }
    if (shared)
        SetSharedWindowCaption(window, text);
    return true;
}

DWORD StyleOf(HWND window) {
    auto w = Find(window, false);
    std::lock_guard g(T().lock);
    return w ? w->style : 0;
}

DWORD ExStyleOf(HWND window) {
    auto w = Find(window, false);
    std::lock_guard g(T().lock);
    return w ? w->exStyle : 0;
}

int IdOf(HWND window) {
    auto w = Find(window, false);
    std::lock_guard g(T().lock);
    return w ? static_cast<int>(w->id) : 0;
}

HWND ChildWithId(HWND parent, int id) {
    std::lock_guard g(T().lock);
    auto it = T().windows.find(parent);
    if (it == T().windows.end())
        return nullptr;
    for (HWND child : it->second->children) {
        auto c = T().windows.find(child);
        if ((c == T().windows.end() ? 0 : static_cast<int>(c->second->id)) == id)
            return child;
    }
    return nullptr;
}

HWND ParentOf(HWND window) {
    auto w = Find(window, false);
    std::lock_guard g(T().lock);
    return w ? w->parent : nullptr;
}

bool IsRtl(HWND window) { return (ExStyleOf(window) & WS_EX_LAYOUTRTL) != 0; }

RECT ClientRectOf(HWND window) {
    auto w = Find(window, false);
    std::lock_guard g(T().lock);
    return w ? RECT{0, 0, w->Width(), w->Height()} : RECT{};
}

} // namespace platform::windows
