// Top-level windows as every process of the machine sees them: class,
// caption, window properties and owning process, kept as files under
// <MachineRoot()>/windows/ (one per window; windows of ended processes are
// dropped when the list is read). Messages for a window of another process
// (WM_CLOSE) are queued in a file of its owner, whose message loop takes
// them with TakeSharedWindowMessages. The window layer builds on this: it
// registers each top-level window it creates and routes messages for
// windows of other processes to PostToSharedWindow.
#pragma once

#include <string>
#include <vector>

#include "platform/win_types.h"

#define WM_CLOSE 0x0010

using WNDENUMPROC = BOOL (*)(HWND window, LPARAM param);

HWND FindWindowW(LPCWSTR className, LPCWSTR caption);
BOOL EnumWindows(WNDENUMPROC callback, LPARAM param);
BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data);
HANDLE GetPropW(HWND window, LPCWSTR name);
HANDLE RemovePropW(HWND window, LPCWSTR name);
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();

namespace platform {

struct SharedWindow {
    HWND hwnd = nullptr;
    DWORD ownerPid = 0;
    std::u16string className;
    std::u16string caption;
};

// A new top-level window owned by this process.
HWND RegisterSharedWindow(std::u16string_view className, std::u16string_view caption);
bool SetSharedWindowCaption(HWND window, std::u16string_view caption);
void UnregisterSharedWindow(HWND window);
// Windows of live processes, most recently registered first.
std::vector<SharedWindow> SharedWindows();

struct SharedWindowMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
// Queues a message for the window's owner; false for an unknown window.
bool PostToSharedWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Messages queued for this process's windows, oldest first; the queue is emptied.
std::vector<SharedWindowMessage> TakeSharedWindowMessages();

} // namespace platform
