// The window layer's own records: classes, windows, per-thread queues, and
// the helpers the window, dialog and control files share.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/window.h"

namespace platform::windows {

struct WindowClass {
    std::u16string name; // as registered
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
    HINSTANCE instance = nullptr;
    HBRUSH background = nullptr;
    HICON icon = nullptr; // the class icon
    HCURSOR cursor = nullptr; // set by DefWindowProcW's WM_SETCURSOR over the client area
    bool system = false; // a predefined class of the layer
};

// State a control or dialog keeps beside the window record.
struct ControlData {
    virtual ~ControlData() = default;
};

struct DialogData;

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    DWORD threadId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::u16string text;
    HWND parent = nullptr; // child windows
    HWND owner = nullptr;  // top-level windows
    std::vector<HWND> children; // z-order: the first is on top, in creation order
    RECT rect{};                // parent's client coordinates, or the screen's
    WNDPROC proc = nullptr;
    LONG_PTR id = 0; // a child's id, a top-level window's menu
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    std::vector<BYTE> extra;
    std::vector<std::pair<std::u16string, HANDLE>> props;
    HFONT font = nullptr;
    HICON bigIcon = nullptr, smallIcon = nullptr; // WM_SETICON's
    bool destroying = false;
    bool shared = false; // entered in the machine's window registry
    std::u16string sharedCaption; // the caption the registry holds
    DWORD sharedStyle = 0;        // the style the registry holds

    // Painting: the part still to paint, and the window's picture.
    bool updatePending = false;
    bool eraseNeeded = false;
    RECT update{};
    HBITMAP picture = nullptr;
    void* pictureBits = nullptr;
    SIZE pictureSize{0, 0};
    // When the window last painted, on the layer's paint count (0: never).
    // A child that painted before its parent's last paint holds an old
    // picture of what lies under it.
    unsigned long long paintedAt = 0;
    RECT paintedRect{}; // where it lay then: a move shows another part of its parent

    RECT normalRect{}; // where a maximised window goes back to

    std::shared_ptr<ControlData> control;
    std::shared_ptr<DialogData> dialog;

    LONG Width() const { return rect.right - rect.left; }
    LONG Height() const { return rect.bottom - rect.top; }
};

using WindowPtr = std::shared_ptr<Window>;

// One lock guards the table and every window record; it is never held
// while a window procedure runs.
std::recursive_mutex& TableLock();
// A live window, or null (and ERROR_INVALID_WINDOW_HANDLE when `setError`).
WindowPtr Find(HWND window, bool setError = true);
// Every live window of a thread.
std::vector<WindowPtr> WindowsOfThread(DWORD threadId);
std::vector<WindowPtr> AllWindows();
void InsertWindow(const WindowPtr& window);
void RemoveWindow(HWND window);
HWND AllocateHandle();
// Destroys the window's system menu, if it has one (popup_menu.cpp).
void DropSystemMenu(HWND window);

// Classes.
std::shared_ptr<WindowClass> FindClass(LPCWSTR nameOrAtom, HINSTANCE instance);
void RegisterSystemClasses();

// ---- Queues -------------------------------------------------------------------------

struct ThreadQueue;

struct SentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    std::shared_ptr<ThreadQueue> sender;
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    ULONGLONG due = 0;
};

struct ThreadQueue {
    DWORD threadId = 0;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> incoming;
    std::vector<Timer> timers;
    bool quit = false;
    int quitCode = 0;
    bool alive = true;
    // Input state of the thread (read and written on the thread itself).
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    int sendDepth = 0;
    int inSend = 0; // handling a message sent by another thread
    LONG lastTime = 0;
};

std::shared_ptr<ThreadQueue> CurrentQueue();
// Hands a top-level window's style to the machine's window registry, where
// other processes read whether it is shown, minimised or disabled.
void PublishStyle(HWND window);
// Maximises a top-level window to the work area for SW_SHOWMAXIMIZED, and
// puts a maximised one back where it was for SW_RESTORE and SW_SHOWNORMAL.
void ZoomForShow(HWND window, int command);
// What TranslateMessage makes of F1; DefWindowProcW turns it into WM_HELP.
constexpr UINT WM_KEYF1 = 0x004D;
// The user's mouse is now over `window` at `at` (client coordinates; null:
// over no window of the process), for `mouseMessage`: windows tracking it
// hear they were left, the window under it sets the cursor (WM_SETCURSOR).
void MouseMovedTo(HWND window, POINT at, UINT mouseMessage = WM_MOUSEMOVE);
// The mouse's place is unknown again (a new test user).
void ForgetMouse();
// Asks the process owning a window of another process to show it (wParam:
// the ShowWindow command). Above every real message id, so no window
// procedure ever sees it.
constexpr UINT kShowWindowRequest = 0x10000;
// Held keys (shift, control) as the test user presses them.
void SetKeyDown(int virtualKey, bool down);
std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId);

// Handles the messages other threads sent to this one; true when there were any.
bool HandleIncomingSent(ThreadQueue& queue);
// Calls the window's procedure on this thread, guarding against runaway
// re-entrance; false (nothing called) when the window is gone.
LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// One step of a message loop: the next message for the thread (sent ones
// are handled inside). `wait` false returns false at once when there is
// none; `idle` is called, when waiting, before the thread would block or
// the virtual clock would move, and returns true when it did something:
// NextMessage then returns false so the caller can look again.
bool NextMessage(MSG& msg, HWND filter, UINT min, UINT max, bool remove, bool wait,
                 const std::function<bool()>& idle = {});

// Moves messages other processes posted to this process's windows into
// their threads' queues.
void TakeCrossProcessMessages();

// The clipboard's text (CF_UNICODETEXT), as controls copy and paste it;
// false or nothing while another thread holds the clipboard open.
bool PutClipboardText(HWND owner, std::u16string_view text);
std::optional<std::u16string> ClipboardText(HWND owner);
void DropTimersOf(HWND window);

// ---- Painting and pictures ------------------------------------------------------------

// A DC onto the window's picture (made on first use), in its client coordinates.
HDC PictureDC(Window& window);
void ReleasePictureDC(HDC hdc);
void FreePicture(Window& window);
void InvalidateAll(HWND window, bool erase);
// Paints every window of the tree that needs it (WM_PAINT, sent).
void PaintTree(HWND window);
// Paints every window of the tree whose picture is not what it would paint
// now: pending updates, pictures never painted or of another size, and
// children that painted before their parent last did.
void RefreshTree(HWND window);
// Called just before a window gets WM_PAINT: a child starts from its
// parent's picture under it, and the paint is counted.
void BeforePaint(HWND window);

// ---- Shared helpers --------------------------------------------------------------------

// WM_COMMAND from a control to its parent.
LRESULT NotifyCommand(HWND control, UINT code);
// WM_NOTIFY from a control to its parent: fills the header and sends.
LRESULT NotifyParent(HWND control, NMHDR& header, UINT code);
// The parent's brush for a control (WM_CTLCOLOR*), text colours set on `hdc`.
HBRUSH ControlBrush(HWND control, HDC hdc, UINT ctlColorMessage);
// The font a control draws with: its WM_SETFONT font, else the GUI font.
HFONT ControlFont(HWND control);
// Text of a window, read under the lock.
std::u16string TextOf(HWND window);
bool SetTextOf(HWND window, std::u16string_view text);
DWORD StyleOf(HWND window);
DWORD ExStyleOf(HWND window);
// The icon a caption shows: the small one set, else the big one.
HICON SmallIconOf(HWND window);
int IdOf(HWND window);
// The first of the window's children whose id is `id` (a child gone already
// counts as id 0), looked up under one hold of the table.
HWND ChildWithId(HWND parent, int id);
HWND ParentOf(HWND window);
bool IsRtl(HWND window);
RECT ClientRectOf(HWND window);
std::u16string WideFrom(LPCWSTR text); // null is empty
// Copies `text` into a caller's buffer of `chars` (terminated, truncated); the count copied.
int CopyOut(std::u16string_view text, LPWSTR buffer, int chars);

template <class T> std::shared_ptr<T> ControlOf(HWND window) {
    auto w = Find(window, false);
    if (!w)
        return nullptr;
    std::lock_guard g(TableLock());
    return std::dynamic_pointer_cast<T>(w->control);
}
template <class T> std::shared_ptr<T> EnsureControl(HWND window) {
    auto w = Find(window, false);
    if (!w)
        return nullptr;
    std::lock_guard g(TableLock());
    auto data = std::dynamic_pointer_cast<T>(w->control);
    if (!data) {
        data = std::make_shared<T>();
        w->control = data;
    }
    return data;
}

} // namespace platform::windows
