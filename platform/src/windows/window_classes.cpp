// Window classes: the ones programs register and the predefined ones.
#include <algorithm>

#include "platform/text.h"
#include "platform/tooltips.h"
#include "windows/controls_internal.h"

namespace platform::windows {
namespace {

struct Classes {
    std::mutex lock;
    std::vector<std::shared_ptr<WindowClass>> list;
    ATOM nextAtom = 0xC000;
};

Classes& C() {
    static Classes* c = new Classes;
    return *c;
}

bool IsAtom(LPCWSTR name) { return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0; }

bool Matches(const WindowClass& c, LPCWSTR name) {
    if (IsAtom(name))
        return c.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    return EqualsNoCase(c.name, name);
}

void AddSystem(std::u16string name, WNDPROC proc, UINT style, int extra, HBRUSH background, ATOM atom = 0) {
    auto c = std::make_shared<WindowClass>();
    c->name = std::move(name);
    c->proc = proc;
    c->style = style | CS_GLOBALCLASS;
    c->windowExtra = extra;
    c->background = background;
    c->system = true;
    // Text fields show the I-beam over them, everything else the arrow.
    c->cursor = LoadCursorW(nullptr, c->name == WC_EDITW ? IDC_IBEAM : IDC_ARROW);
    c->atom = atom ? atom : C().nextAtom++;
    C().list.push_back(c);
}

HBRUSH SysBrush(int index) { return reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(index + 1)); }

LRESULT DialogClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcW(window, message, wParam, lParam);
}

} // namespace

void RegisterSystemClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::lock_guard g(C().lock);
        AddSystem(u"#32770", DialogClassProc, CS_SAVEBITS | CS_DBLCLKS, DLGWINDOWEXTRA, nullptr, 0x8002);
        AddSystem(WC_BUTTONW, ButtonProc, CS_DBLCLKS, 0, nullptr);
        AddSystem(WC_EDITW, EditProc, CS_DBLCLKS, 0, nullptr);
        AddSystem(WC_STATICW, StaticProc, CS_DBLCLKS, 0, nullptr);
        AddSystem(WC_COMBOBOXW, ComboBoxProc, CS_DBLCLKS, 0, nullptr);
        AddSystem(WC_LISTBOXW, ListBoxProc, CS_DBLCLKS, 0, SysBrush(COLOR_WINDOW));
        AddSystem(UPDOWN_CLASSW, UpDownProc, 0, 0, SysBrush(COLOR_BTNFACE));
        AddSystem(PROGRESS_CLASSW, ProgressProc, 0, 0, nullptr);
        AddSystem(WC_TABCONTROLW, TabProc, CS_DBLCLKS, 0, nullptr);
        AddSystem(TRACKBAR_CLASSW, TrackbarProc, 0, 0, nullptr);
        AddSystem(TOOLTIPS_CLASSW, TooltipProc, CS_SAVEBITS, 0, nullptr);
        AddSystem(WC_LISTVIEWW, ListViewProc, CS_DBLCLKS, 0, nullptr);
        AddSystem(DATETIMEPICK_CLASSW, DatePickerProc, CS_DBLCLKS, 0, nullptr);
        AddSystem(WC_LINKW, LinkProc, 0, 0, nullptr);
    });
}

std::shared_ptr<WindowClass> FindClass(LPCWSTR name, HINSTANCE instance) {
    RegisterSystemClasses();
    if (!name)
        return nullptr;
    std::lock_guard g(C().lock);
    // A class of the same module first, then any other: dialogs of a
    // resource library use the classes its program registered.
    std::shared_ptr<WindowClass> other;
    for (auto it = C().list.rbegin(); it != C().list.rend(); ++it) {
        if (!Matches(**it, name))
            continue;
        if ((*it)->instance == instance || (*it)->system)
            return *it;
        if (!other)
            other = *it;
    }
    return other;
}

} // namespace platform::windows

using namespace platform::windows;

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    RegisterSystemClasses();
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpszClassName || !wc->lpfnWndProc || wc->cbWndExtra < 0 ||
        wc->cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard g(C().lock);
    for (auto& c : C().list)
        if (!c->system && c->instance == wc->hInstance && Matches(*c, wc->lpszClassName)) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    auto c = std::make_shared<WindowClass>();
    if (IsAtom(wc->lpszClassName)) {
        c->atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(wc->lpszClassName));
    } else {
        c->name = wc->lpszClassName;
        c->atom = C().nextAtom++;
    }
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->classExtra = wc->cbClsExtra;
    c->windowExtra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->background = wc->hbrBackground;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    C().list.push_back(c);
    return c->atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
    std::shared_ptr<WindowClass> found;
    {
        std::lock_guard g(C().lock);
        for (auto& c : C().list)
            if (!c->system && c->instance == instance && className && Matches(*c, className))
                found = c;
    }
    if (!found) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    for (auto& w : AllWindows()) {
        std::lock_guard g(TableLock());
        if (w->cls == found) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    }
    std::lock_guard g(C().lock);
    std::erase(C().list, found);
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* out) {
    auto c = FindClass(className, instance);
    if (!c || !out) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *out = {};
    out->cbSize = sizeof(WNDCLASSEXW);
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbClsExtra = c->classExtra;
    out->cbWndExtra = c->windowExtra;
    out->hInstance = c->instance;
    out->hbrBackground = c->background;
    out->hIcon = c->icon;
    out->lpszClassName = className;
    return TRUE;
}

int GetClassNameW(HWND window, LPWSTR buffer, int chars) {
    auto w = Find(window);
    if (!w)
        return 0;
    return CopyOut(w->cls->name, buffer, chars);
}
