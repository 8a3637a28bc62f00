#include "flipsheet/guide_dialog.h"

#include "flipsheet/flipsheet_ids.h"
#include "printprops_ids.h"
#include "flipsheet/flipsheet_state.h"
#include "flipsheet/guide_bitmaps.h"
#include "flipsheet/language_library.h"
#include "platform/bitmap_file.h"
#include "platform/controls.h"
#include "platform/icons.h"
#include "platform/libraries.h"

namespace {

constexpr int kTextChars = 1024;
constexpr UINT kFramesPerCycle = 3;

GuideDialog* GuideOf(HWND dialog) { return reinterpret_cast<GuideDialog*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

HINSTANCE OwnResources() { return GetModuleHandleW(nullptr); }

void EndGuide(GuideDialog& guide, INT_PTR result) {
    guide.ended = true;
    guide.result = result;
}

// Frame 0, 1 or 2 of the set the driver name chooses.
LPCWSTR FrameName(UINT frame) {
    static constexpr const char16_t* kFrames[2][kFramesPerCycle] = {
        {u"BITMAP4", u"BITMAP5", u"BITMAP6"},
        {u"BITMAP13", u"BITMAP14", u"BITMAP15"},
    };
    const bool is7306 = Flipsheet().commandLine.find(u"7306") != std::u16string::npos;
    return kFrames[is7306 ? 0 : 1][frame % kFramesPerCycle];
}

// Stretches the picture over the whole of `target`'s window, in its own surface.
void StretchOver(HWND target, HBITMAP bitmap) {
    RECT rect{};
    GetWindowRect(target, &rect);
    OffsetRect(&rect, -rect.left, -rect.top);
    HDC hdc = GetDC(target);
    StretchGuideBitmap(hdc, bitmap, rect);
    ReleaseDC(target, hdc);
}

// The button shows `frame` as its image and over its whole window; false
// when the picture is missing.
bool ShowFrame(HWND dialog, UINT frame) {
    HBITMAP bitmap = LoadGuideBitmap(FrameName(frame));
    if (bitmap == nullptr)
        return false;
    HWND picture = GetDlgItem(dialog, IDC_GUIDE_PICTURE);
    FreeGuideBitmap(reinterpret_cast<HBITMAP>(
        SendMessageW(picture, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap))));
    StretchOver(picture, bitmap);
    return true;
}

std::u16string LibraryString(HINSTANCE texts, UINT id) {
    WCHAR text[kTextChars] = {};
    LoadStringW(texts, id, text, kTextChars);
    return text;
}

BOOL OnInitDialog(HWND dialog, GuideDialog& guide) {
    FlipsheetState& state = Flipsheet();
    // The About entry below a separator in the window menu, named by the
    // program's own string 101.
    WCHAR about[kTextChars] = {};
    if (LoadStringW(OwnResources(), IDS_ABOUTBOX, about, kTextChars) > 0) {
        if (HMENU menu = GetSystemMenu(dialog, FALSE)) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, about);
        }
    }
    SendMessageW(dialog, WM_SETICON, 1, reinterpret_cast<LPARAM>(guide.m_hIcon));
    SendMessageW(dialog, WM_SETICON, 0, reinterpret_cast<LPARAM>(guide.m_hIcon));

    std::u16string libraryName;
    std::u16string keyPath = u"SOFTWARE\\" + state.commandLine;
    SelectLanguageLibrary(keyPath.substr(0, 127).c_str(), libraryName);
    if (state.g_hLangLib)
        FreeLibrary(state.g_hLangLib);
    state.g_hLangLib = LoadLanguageLibrary(libraryName);
    if (state.commandLine.empty()) {
        if (state.g_hLangLib)
            FreeLibrary(state.g_hLangLib);
        state.g_hLangLib = nullptr;
        EndGuide(guide, IDOK);
        return TRUE;
    }
    // Without any language library, even the English one, the guide shows
    // the program's own English texts rather than ending unseen.
    HINSTANCE texts = state.g_hLangLib ? state.g_hLangLib : OwnResources();
    std::u16string title = LibraryString(texts, IDS_GUIDE_TITLE);
    std::u16string steps = LibraryString(texts, IDS_GUIDE_STEPS);
    std::u16string close = LibraryString(texts, IDS_GUIDE_CLOSE);
    std::u16string caption = LibraryString(texts, IDS_GUIDE_CAPTION);
    // The animation's frames number the sheets: the mirrored guide keeps
    // the picture itself unmirrored, so its digits read as drawn.
    HWND picture = GetDlgItem(dialog, IDC_GUIDE_PICTURE);
    SetWindowLongW(picture, GWL_EXSTYLE, GetWindowLongW(picture, GWL_EXSTYLE) & ~WS_EX_LAYOUTRTL);
    guide.m_brTitle = GuidePatternBrush(u"TITLE");
    guide.m_brStep = GuidePatternBrush(u"STEP");
    SetDlgItemTextW(dialog, IDC_GUIDE_TITLE, title.c_str());
    SetDlgItemTextW(dialog, IDC_GUIDE_STEPS, steps.c_str());
    SetDlgItemTextW(dialog, IDC_CLOSE_GUIDE, close.c_str());
    SetWindowTextW(dialog, caption.c_str());
    SetPropW(dialog, kGuideProperty, reinterpret_cast<HANDLE>(kGuidePropertyValue));
    return TRUE;
}

// Every repaint shows the first frame again and restarts the animation.
void OnPaint(HWND dialog) {
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(dialog, &paint);
    RECT client{};
    GetClientRect(dialog, &client);
    if (HBITMAP background = LoadGuideBitmap(u"BACKGROUND")) {
        StretchGuideBitmap(hdc, background, client);
        FreeGuideBitmap(background);
    }
    EndPaint(dialog, &paint);
    if (!ShowFrame(dialog, 0))
        return;
    Flipsheet().g_nFrame = 1;
    SetTimer(dialog, kAnimationTimer, kAnimationPeriodMs, nullptr);
}

void OnTimer(HWND dialog) {
    FlipsheetState& state = Flipsheet();
    UINT frame = state.g_nFrame % kFramesPerCycle;
    ++state.g_nFrame;
    ShowFrame(dialog, frame);
}

HBRUSH OnCtlColor(HWND control, HDC hdc, const GuideDialog& guide) {
    switch (GetDlgCtrlID(control)) {
    case IDC_GUIDE_TITLE:
        SetBkMode(hdc, TRANSPARENT);
        return guide.m_brTitle;
    case IDC_GUIDE_STEPS:
        SetBkMode(hdc, TRANSPARENT);
        return guide.m_brStep;
    default:
        return nullptr;
    }
}

INT_PTR AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

INT_PTR Answer(HWND dialog, LRESULT result) {
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR GuideProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        return OnInitDialog(dialog, *reinterpret_cast<GuideDialog*>(lParam));
    }
    GuideDialog* guide = GuideOf(dialog);
    if (guide == nullptr)
        return FALSE;
    switch (message) {
    case WM_PAINT:
        OnPaint(dialog);
        return TRUE;
    case WM_TIMER:
        OnTimer(dialog);
        return TRUE;
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<INT_PTR>(
            OnCtlColor(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), *guide));
    case WM_NCHITTEST: {
        // The borderless window is dragged by its whole background.
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT client{};
        GetClientRect(dialog, &client);
        ScreenToClient(dialog, &point);
        if (!PtInRect(&client, point))
            return FALSE;
        return Answer(dialog, HTCAPTION);
    }
    case WM_QUERYDRAGICON:
        return reinterpret_cast<INT_PTR>(guide->m_hIcon);
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == IDM_ABOUTBOX && !guide->rightToLeft) {
            DialogBoxParamW(OwnResources(), MAKEINTRESOURCEW(IDD_ABOUTBOX), dialog, AboutProc, 0);
            return TRUE;
        }
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            EndGuide(*guide, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndGuide(*guide, IDCANCEL);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDC_CLOSE_GUIDE:
            EndGuide(*guide, IDOK);
            return TRUE;
        case IDCANCEL:
            EndGuide(*guide, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

} // namespace

HWND CreateGuideDialog(HINSTANCE instance, GuideDialog& guide) {
    LPCWSTR name = MAKEINTRESOURCEW(guide.rightToLeft ? IDD_FLIPSHEET_RTL : IDD_FLIPSHEET);
    return CreateDialogParamW(instance, name, nullptr, GuideProc, reinterpret_cast<LPARAM>(&guide));
}

bool PreTranslateGuideMessage(GuideDialog& guide, HWND, const MSG& msg) {
    if (msg.message != kCloseGuideMessage)
        return false;
    EndGuide(guide, IDOK);
    return true;
}

void ReleaseGuide(GuideDialog& guide) {
    if (guide.m_brTitle)
        DeleteObject(guide.m_brTitle);
    if (guide.m_brStep)
        DeleteObject(guide.m_brStep);
    guide.m_brTitle = guide.m_brStep = nullptr;
}

INT_PTR RunGuideModal(HINSTANCE instance, bool rightToLeft) {
    GuideDialog guide;
    guide.rightToLeft = rightToLeft;
    guide.m_hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME));
    HWND dialog = CreateGuideDialog(instance, guide);
    if (dialog == nullptr)
        return -1;
    MSG msg;
    while (!guide.ended) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0)
                PostQuitMessage(static_cast<int>(msg.wParam)); // for the caller's loop
            break;
        }
        if (PreTranslateGuideMessage(guide, dialog, msg) || IsDialogMessageW(dialog, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    FreeGuideBitmap(reinterpret_cast<HBITMAP>(
        SendDlgItemMessageW(dialog, IDC_GUIDE_PICTURE, BM_SETIMAGE, IMAGE_BITMAP, 0)));
    DestroyWindow(dialog);
    ReleaseGuide(guide);
    return guide.result;
}
