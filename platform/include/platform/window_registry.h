// The machine's directory of top-level windows, as every process of the
// machine sees them: class, caption, style, owner window, window properties
// and owning process,
// kept as files under <MachineRoot()>/windows/ (one per window; windows of
// ended processes are dropped when the list is read). Messages for a window
// of another process are queued in a file of its owner, whose message loop
// takes them with TakeSharedWindowMessages. The window layer (window.h)
// enters each top-level window here and routes messages for windows of
// other processes through PostToSharedWindow.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace platform {

struct SharedWindow {
    HWND hwnd = nullptr;
    DWORD ownerPid = 0;
    std::u16string className;
    std::u16string caption;
    DWORD style = 0;
    HWND ownerWindow = nullptr; // the top-level window that owns it
};

// `count` window handles unique on the machine for this process to hand
// out: the first is returned, the others follow it 4 apart.
ULONG_PTR ReserveWindowHandles(ULONG count);

// Enters a top-level window of this process.
bool RegisterSharedWindow(HWND window, std::u16string_view className, std::u16string_view caption, DWORD style = 0,
                          HWND ownerWindow = nullptr);
bool SetSharedWindowCaption(HWND window, std::u16string_view caption);
// The style other processes read (visible, minimised, disabled).
bool SetSharedWindowStyle(HWND window, DWORD style);
void UnregisterSharedWindow(HWND window);
// Windows of live processes, most recently registered first.
std::vector<SharedWindow> SharedWindows();
std::optional<SharedWindow> FindSharedWindow(HWND window);

// Window properties by key (the window layer folds names to keys).
bool SetSharedWindowProp(HWND window, std::u16string_view key, ULONG_PTR value);
std::optional<ULONG_PTR> GetSharedWindowProp(HWND window, std::u16string_view key);
std::optional<ULONG_PTR> RemoveSharedWindowProp(HWND window, std::u16string_view key);

bool SetSharedForegroundWindow(HWND window);
HWND SharedForegroundWindow();

struct SharedWindowMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // Non-zero for a sent message: the sender waits for AnswerSharedMessage(reply, ...).
    unsigned long long reply = 0;
};
// Queues a message for the window's owner; false for an unknown window.
bool PostToSharedWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a sent message for the window's owner; its reply id (0 for an
// unknown window). The answer comes back through TakeSharedAnswer.
unsigned long long SendToSharedWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The owner's answer to a sent message.
void AnswerSharedMessage(unsigned long long reply, LRESULT result);
// The answer once it came (taken: asked again, it is gone).
std::optional<LRESULT> TakeSharedAnswer(unsigned long long reply);
// Gives up on a sent message: an answer coming later is dropped.
void DropSharedAnswer(unsigned long long reply);
// Whether messages may wait for this process: true at the first call after
// one was queued (cheap: no lock, and the file system is asked only when
// the machine's count of queued messages moved).
bool SharedWindowMessagesWaiting();
// Messages queued for this process's windows, oldest first; the queue is emptied.
std::vector<SharedWindowMessage> TakeSharedWindowMessages();

} // namespace platform
