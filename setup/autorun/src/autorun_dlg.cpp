#include "autorun/autorun_dlg.h"

#include "platform/bitmap_file.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/libraries.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "setup_engine/system_checks.h"

namespace {

constexpr int kSplashDialog = 127;
constexpr int kSplashBitmap = 129;
constexpr int kSplashWidth = 500, kSplashHeight = 301;
constexpr UINT_PTR kLaunchTimer = 1;

} // namespace

const WCHAR* InstallerFileName() { return IsNativeX64() ? u"SetupX64.exe" : u"Setup.exe"; }

CAutorunDlg::CAutorunDlg() : module_(GetModuleHandleW(nullptr)) {
    m_bmpSplash = LoadBitmapW(module_, MAKEINTRESOURCEW(kSplashBitmap));
}

CAutorunDlg::~CAutorunDlg() {
    if (hwnd_ && IsWindow(hwnd_))
        DestroyWindow(hwnd_);
    if (m_bmpSplash)
        DeleteObject(m_bmpSplash);
}

INT_PTR CAutorunDlg::DoModal() {
    modal_ = true;
    const INT_PTR result = DialogBoxParamW(module_, MAKEINTRESOURCEW(kSplashDialog), nullptr, DialogProc,
                                           reinterpret_cast<LPARAM>(this));
    hwnd_ = nullptr;
    return result;
}

HWND CAutorunDlg::Create() {
    modal_ = false;
    return CreateDialogParamW(module_, MAKEINTRESOURCEW(kSplashDialog), nullptr, DialogProc,
                              reinterpret_cast<LPARAM>(this));
}

INT_PTR CAutorunDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<CAutorunDlg*>(lParam);
        self->hwnd_ = window;
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        self->OnInitDialog();
        return TRUE;
    }
    auto* self = reinterpret_cast<CAutorunDlg*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!self)
        return FALSE;
    switch (message) {
    case WM_ERASEBKGND:
        self->OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
        SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
        return TRUE;
    case WM_PAINT:
        self->OnPaint();
        return TRUE;
    case WM_TIMER:
        self->OnTimer(wParam);
        return TRUE;
    case WM_CLOSE:
        self->OnClose();
        return TRUE;
    case WM_HELP:
        SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
        return TRUE;
    case WM_COMMAND:
        // Enter and Esc reach the dialog as OK and Cancel: the splash keeps
        // its own time.
        return TRUE;
    case WM_DESTROY:
        RemovePropW(window, kSplashProperty);
        KillTimer(window, kLaunchTimer);
        return FALSE;
    default:
        return FALSE;
    }
}

void CAutorunDlg::OnInitDialog() {
    RECT rect{};
    GetWindowRect(hwnd_, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    SetWindowPos(hwnd_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    AnimateWindow(hwnd_, 800, AW_BLEND);
    SetTimer(hwnd_, kLaunchTimer, 500, nullptr);
    SetPropW(hwnd_, kSplashProperty, reinterpret_cast<HANDLE>(kSplashMark));
}

void CAutorunDlg::OnEraseBkgnd(HDC dc) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, m_bmpSplash);
    SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, 0, 0, client.right, client.bottom, source, 0, 0, kSplashWidth, kSplashHeight, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
}

void CAutorunDlg::OnPaint() {
    PAINTSTRUCT paint{};
    BeginPaint(hwnd_, &paint);
    EndPaint(hwnd_, &paint);
    if (!ending_)
        LaunchStep();
}

void CAutorunDlg::OnTimer(UINT_PTR id) {
    if (id != kLaunchTimer || ending_)
        return;
    KillTimer(hwnd_, kLaunchTimer);
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    LaunchStep();
}

void CAutorunDlg::OnClose() {
    if (ending_)
        return;
    ending_ = true;
    AnimateWindow(hwnd_, 1500, AW_BLEND | AW_HIDE);
    Finish();
}

// Runs once: the window is gone afterwards.
void CAutorunDlg::LaunchStep() {
    ending_ = true;
    Sleep(500);
    installer_ = InstallerFileName();
    AnimateWindow(hwnd_, 1500, AW_BLEND | AW_HIDE);
    Finish();
}

void CAutorunDlg::Finish() {
    RemovePropW(hwnd_, kSplashProperty);
    if (modal_)
        EndDialog(hwnd_, IDOK);
    else
        DestroyWindow(hwnd_);
}
