// The property sheet: a modal frame dialog holding a tab control, the OK,
// Cancel, Apply and Help buttons, and the pages, each a child dialog built
// from its template the first time it is shown. Pages hear PSN_* through
// WM_NOTIFY and answer through DWLP_MSGRESULT.
#include <algorithm>
#include <optional>

#include "platform/activation_context.h"
#include "platform/text.h"
#include "windows/property_sheet_internal.h"
#include "windows/system_texts.h"

namespace platform::windows {
namespace {

constexpr const char16_t* kSheetProperty = u"ZeruvPropertySheet";

struct SheetPage {
    HPROPSHEETPAGE page = nullptr;
    DialogTemplate pageTemplate;
    HWND window = nullptr;
    bool changed = false;
};

struct Sheet {
    DWORD flags = 0;
    HINSTANCE instance = nullptr;
    std::u16string caption;
    PFNPROPSHEETCALLBACK callback = nullptr;
    std::vector<SheetPage> pages;
    int start = 0;
    int current = -1;
    HWND frame = nullptr;
    HWND tab = nullptr;
    RECT pageRect{};
    bool applied = false;
    INT_PTR restart = 0;
};

Sheet* SheetOf(HWND frame) { return static_cast<Sheet*>(GetPropW(frame, kSheetProperty)); }

// The caption a sheet shows: with PSH_PROPTITLE the text names what the
// properties are of.
std::u16string Caption(DWORD flags, const std::u16string& text) {
    return (flags & PSH_PROPTITLE) ? PropertiesTitle(text) : text;
}

LRESULT NotifyPage(Sheet& sheet, int index, UINT code, LPARAM lParam) {
    HWND page = sheet.pages[static_cast<std::size_t>(index)].window;
    if (!page || !IsWindow(page))
        return 0;
    PSHNOTIFY notify{};
    notify.hdr.hwndFrom = sheet.frame;
    notify.hdr.idFrom = 0;
    notify.hdr.code = code;
    notify.lParam = lParam;
    return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

int IndexOfWindow(const Sheet& sheet, HWND window) {
    for (std::size_t i = 0; i < sheet.pages.size(); ++i)
        if (sheet.pages[i].window && sheet.pages[i].window == window)
            return static_cast<int>(i);
    return -1;
}

int IndexOfPage(const Sheet& sheet, HPROPSHEETPAGE page) {
    for (std::size_t i = 0; i < sheet.pages.size(); ++i)
        if (sheet.pages[i].page == page)
            return static_cast<int>(i);
    return -1;
}

// Builds the page's window (once); false when its callback or its dialog refused.
bool CreatePage(Sheet& sheet, int index) {
    SheetPage& entry = sheet.pages[static_cast<std::size_t>(index)];
    if (entry.window)
        return true;
    if (!PageCallback(entry.page, nullptr, PSPCB_CREATE, TRUE))
        return false;
    DialogTemplate t = entry.pageTemplate;
    // A page is a control of the sheet, whatever its template says.
    t.style = (t.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE |
                           WS_DISABLED)) |
              WS_CHILD | DS_CONTROL;
    t.x = t.y = 0;
    PROPSHEETPAGEW& record = entry.page->Record();
    ULONG_PTR cookie = 0;
    HANDLE context = entry.page->ActivationContext();
    bool activated = context && ActivateActCtx(context, &cookie);
    HWND window = CreateDialogFromTemplate(t, record.hInstance, sheet.frame, record.pfnDlgProc,
                                           reinterpret_cast<LPARAM>(&record), false);
    if (activated)
        DeactivateActCtx(0, cookie);
    if (!window)
        return false;
    entry.window = window;
    SetWindowPos(window, HWND_TOP, sheet.pageRect.left, sheet.pageRect.top,
                 sheet.pageRect.right - sheet.pageRect.left, sheet.pageRect.bottom - sheet.pageRect.top,
                 SWP_NOACTIVATE);
    return true;
}

void UpdateHelpButton(Sheet& sheet) {
    HWND help = GetDlgItem(sheet.frame, IDHELP);
    bool pageHelp = sheet.current >= 0 &&
                    (sheet.pages[static_cast<std::size_t>(sheet.current)].page->Flags() & PSP_HASHELP);
    EnableWindow(help, pageHelp);
}

// Shows page `index`. The page being left may refuse (PSN_KILLACTIVE)
// unless it already agreed; the page and the focus then stay.
bool SelectPage(Sheet& sheet, int index, bool askLeaving, bool focusPage) {
    if (index < 0 || index >= static_cast<int>(sheet.pages.size()))
        return false;
    if (index == sheet.current)
        return true;
    if (askLeaving && sheet.current >= 0 && NotifyPage(sheet, sheet.current, PSN_KILLACTIVE, 0))
        return false;
    if (!CreatePage(sheet, index)) {
        SendMessageW(sheet.tab, TCM_SETCURSEL, static_cast<WPARAM>(std::max(sheet.current, 0)), 0);
        return false;
    }
    NotifyPage(sheet, index, PSN_SETACTIVE, 0);
    HWND shown = sheet.pages[static_cast<std::size_t>(index)].window;
    ShowWindow(shown, SW_SHOW);
    if (sheet.current >= 0)
        ShowWindow(sheet.pages[static_cast<std::size_t>(sheet.current)].window, SW_HIDE);
    sheet.current = index;
    SendMessageW(sheet.tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    UpdateHelpButton(sheet);
    if (focusPage) {
        HWND first = GetNextDlgTabItem(shown, nullptr, FALSE);
        SetFocus(first ? first : sheet.tab);
    }
    return true;
}

void UpdateApplyButton(Sheet& sheet) {
    bool any = std::any_of(sheet.pages.begin(), sheet.pages.end(), [](const SheetPage& p) { return p.changed; });
    EnableWindow(GetDlgItem(sheet.frame, IDC_APPLY_BUTTON), any);
}

// Kill-active on the page shown, then PSN_APPLY to every page built;
// false when a page refused (it is shown then, as the refusal asks).
bool Apply(Sheet& sheet, bool closing) {
    if (sheet.current >= 0 && NotifyPage(sheet, sheet.current, PSN_KILLACTIVE, 0))
        return false;
    for (std::size_t i = 0; i < sheet.pages.size(); ++i) {
        if (!sheet.pages[i].window)
            continue;
        LRESULT answer = NotifyPage(sheet, static_cast<int>(i), PSN_APPLY, closing ? TRUE : FALSE);
        if (answer == PSNRET_INVALID) {
            SelectPage(sheet, static_cast<int>(i), false, true);
            return false;
        }
        if (answer == PSNRET_INVALID_NOCHANGEPAGE)
            return false;
    }
    sheet.applied = true;
    for (auto& page : sheet.pages)
        page.changed = false;
    UpdateApplyButton(sheet);
    // The page shown stays active after Apply.
    if (!closing && sheet.current >= 0)
        NotifyPage(sheet, sheet.current, PSN_SETACTIVE, 0);
    return true;
}

INT_PTR Result(const Sheet& sheet, bool ok) {
    if (sheet.restart)
        return sheet.restart;
    return ok || sheet.applied ? 1 : 0;
}

void Cancel(Sheet& sheet, bool closeBox) {
    if (sheet.current >= 0 && NotifyPage(sheet, sheet.current, PSN_QUERYCANCEL, 0))
        return;
    for (std::size_t i = 0; i < sheet.pages.size(); ++i)
        if (sheet.pages[i].window)
            NotifyPage(sheet, static_cast<int>(i), PSN_RESET, closeBox ? TRUE : FALSE);
    EndDialog(sheet.frame, Result(sheet, false));
}

void Layout(Sheet& sheet) {
    HWND frame = sheet.frame;
    LONG width = 0, height = 0;
    for (const auto& page : sheet.pages) {
        RECT r{0, 0, page.pageTemplate.cx, page.pageTemplate.cy};
        MapDialogRect(frame, &r);
        width = std::max(width, r.right);
        height = std::max(height, r.bottom);
    }
    RECT unit{0, 0, 4, 4}, button{0, 0, 50, 14};
    MapDialogRect(frame, &unit);
    MapDialogRect(frame, &button);
    LONG margin = unit.right;
    // The tab control around the page area, its top-left corner at the margin.
    RECT tab{0, 0, width, height};
    SendMessageW(sheet.tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&tab));
    LONG dx = margin - tab.left, dy = margin - tab.top;
    OffsetRect(&tab, dx, dy);
    sheet.pageRect = RECT{dx, dy, dx + width, dy + height};
    MoveWindow(sheet.tab, tab.left, tab.top, tab.right - tab.left, tab.bottom - tab.top, FALSE);
    // Buttons from the right: Help, Apply, Cancel, OK (hidden ones take no place).
    LONG x = tab.right;
    LONG y = tab.bottom + margin;
    for (int id : {IDHELP, IDC_APPLY_BUTTON, IDCANCEL, IDOK}) {
        HWND b = GetDlgItem(frame, id);
        if (!(StyleOf(b) & WS_VISIBLE))
            continue;
        x -= button.right;
        MoveWindow(b, x, y, button.right, button.bottom, FALSE);
        x -= margin;
    }
    RECT frameRect{};
    GetWindowRect(frame, &frameRect);
    SetWindowPos(frame, nullptr, 0, 0, tab.right + margin, y + button.bottom + margin,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Initialize(Sheet& sheet, HWND frame) {
    sheet.frame = frame;
    sheet.tab = GetDlgItem(frame, IDC_TABCONTROL);
    SetPropW(frame, kSheetProperty, &sheet);
    for (std::size_t i = 0; i < sheet.pages.size(); ++i) {
        HPROPSHEETPAGE page = sheet.pages[i].page;
        std::u16string title = (page->Flags() & PSP_USETITLE) ? page->title : sheet.pages[i].pageTemplate.title;
        TCITEMW item{};
        item.mask = TCIF_TEXT | ((page->Flags() & PSP_RTLREADING) ? TCIF_RTLREADING : 0);
        item.pszText = title.data();
        SendMessageW(sheet.tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    SetWindowTextW(frame, sheet.caption.c_str());
    if (sheet.flags & PSH_NOAPPLYNOW)
        ShowWindow(GetDlgItem(frame, IDC_APPLY_BUTTON), SW_HIDE);
    if (!(sheet.flags & PSH_HASHELP))
        ShowWindow(GetDlgItem(frame, IDHELP), SW_HIDE);
    Layout(sheet);
    if (sheet.callback)
        sheet.callback(frame, PSCB_INITIALIZED, 0);
    // The first page that can be built, from the start page on.
    int count = static_cast<int>(sheet.pages.size());
    for (int k = 0; k < count; ++k)
        if (SelectPage(sheet, (sheet.start + k) % count, false, true))
            return;
    EndDialog(frame, -1);
}

void PressButton(Sheet& sheet, int id) {
    switch (id) {
    case IDOK:
        if (Apply(sheet, true))
            EndDialog(sheet.frame, Result(sheet, true));
        break;
    case IDCANCEL:
        Cancel(sheet, false);
        break;
    case IDC_APPLY_BUTTON:
        Apply(sheet, false);
        break;
    case IDHELP:
        if (sheet.current >= 0)
            NotifyPage(sheet, sheet.current, PSN_HELP, 0);
        break;
    default:
        break;
    }
}

// A message of the sheet's own: its answer, or nothing to let the dialog manager have it.
std::optional<LRESULT> SheetMessage(Sheet& sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    int count = static_cast<int>(sheet.pages.size());
    switch (message) {
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
        int index = IndexOfWindow(sheet, reinterpret_cast<HWND>(wParam));
        if (index >= 0) {
            sheet.pages[static_cast<std::size_t>(index)].changed = message == PSM_CHANGED;
            UpdateApplyButton(sheet);
        }
        return TRUE;
    }
    case PSM_SETCURSEL: {
        int index = lParam ? IndexOfPage(sheet, reinterpret_cast<HPROPSHEETPAGE>(lParam)) : static_cast<int>(wParam);
        return SelectPage(sheet, index, true, true) ? TRUE : FALSE;
    }
    case PSM_SETCURSELID:
        for (int i = 0; i < count; ++i)
            if (sheet.pages[static_cast<std::size_t>(i)].page->Record().pszTemplate ==
                reinterpret_cast<LPCWSTR>(lParam))
                return SelectPage(sheet, i, true, true) ? TRUE : FALSE;
        return FALSE;
    case PSM_PRESSBUTTON: {
        static constexpr int ids[] = {IDOK, IDC_APPLY_BUTTON, IDCANCEL, IDHELP};
        if (wParam < PSBTN_OK || wParam > PSBTN_HELP)
            return FALSE;
        // Pressed later, as a click would be, so a page asking from its own handler is not re-entered.
        PostMessageW(sheet.frame, WM_COMMAND, MAKEWPARAM(ids[wParam - PSBTN_OK], BN_CLICKED), 0);
        return TRUE;
    }
    case PSM_APPLY:
        return Apply(sheet, false) ? TRUE : FALSE;
    case PSM_CANCELTOCLOSE:
        EnableWindow(GetDlgItem(sheet.frame, IDCANCEL), FALSE);
        SetDlgItemTextW(sheet.frame, IDOK, SystemTextOf(SystemText::close));
        return TRUE;
    case PSM_RESTARTWINDOWS:
        sheet.restart |= ID_PSRESTARTWINDOWS;
        return TRUE;
    case PSM_REBOOTSYSTEM:
        sheet.restart |= ID_PSREBOOTSYSTEM;
        return TRUE;
    case PSM_QUERYSIBLINGS:
        for (auto& page : sheet.pages)
            if (page.window)
                if (LRESULT answer = SendMessageW(page.window, PSM_QUERYSIBLINGS, wParam, lParam))
                    return answer;
        return 0;
    case PSM_GETTABCONTROL:
        return reinterpret_cast<LRESULT>(sheet.tab);
    case PSM_GETCURRENTPAGEHWND:
        return sheet.current >= 0 ? reinterpret_cast<LRESULT>(sheet.pages[static_cast<std::size_t>(sheet.current)].window)
                                  : 0;
    case PSM_ISDIALOGMESSAGE:
        return IsDialogMessageW(sheet.frame, reinterpret_cast<LPMSG>(lParam));
    case PSM_SETTITLEW:
        sheet.caption = Caption(static_cast<DWORD>(wParam), TextOrResource(sheet.instance, reinterpret_cast<LPCWSTR>(lParam)));
        SetWindowTextW(sheet.frame, sheet.caption.c_str());
        return TRUE;
    case PSM_INDEXTOHWND:
        return static_cast<int>(wParam) < count && sheet.pages[wParam].window
                   ? reinterpret_cast<LRESULT>(sheet.pages[wParam].window)
                   : 0;
    case PSM_HWNDTOINDEX:
        return IndexOfWindow(sheet, reinterpret_cast<HWND>(wParam));
    case PSM_INDEXTOPAGE:
        return static_cast<int>(wParam) < count ? reinterpret_cast<LRESULT>(sheet.pages[wParam].page) : 0;
    case PSM_PAGETOINDEX:
        return IndexOfPage(sheet, reinterpret_cast<HPROPSHEETPAGE>(lParam));
    default:
        return std::nullopt;
    }
}

INT_PTR SheetProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        Initialize(*reinterpret_cast<Sheet*>(lParam), frame);
        return FALSE; // the focus is on the page
    }
    Sheet* sheet = SheetOf(frame);
    if (!sheet)
        return FALSE;
    if (auto answer = SheetMessage(*sheet, message, wParam, lParam)) {
        SetWindowLongPtrW(frame, DWLP_MSGRESULT, *answer);
        return TRUE;
    }
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED)
            PressButton(*sheet, LOWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        Cancel(*sheet, true);
        return TRUE;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->hwndFrom != sheet->tab)
            return FALSE;
        if (header->code == TCN_SELCHANGING) {
            // The page shown decides whether it may be left.
            bool refused = sheet->current >= 0 && NotifyPage(*sheet, sheet->current, PSN_KILLACTIVE, 0);
            SetWindowLongPtrW(frame, DWLP_MSGRESULT, refused ? TRUE : FALSE);
            return TRUE;
        }
        if (header->code == TCN_SELCHANGE)
            SelectPage(*sheet, static_cast<int>(SendMessageW(sheet->tab, TCM_GETCURSEL, 0, 0)), false, false);
        return TRUE;
    }
    case WM_DESTROY:
        RemovePropW(frame, kSheetProperty);
        return FALSE;
    default:
        return FALSE;
    }
}

DialogItemTemplate Item(const char16_t* className, WORD classNumber, std::u16string_view text, DWORD id, DWORD style) {
    DialogItemTemplate item;
    item.style = style | WS_CHILD;
    item.id = id;
    if (className) {
        item.windowClass.isName = true;
        item.windowClass.name = className;
    } else {
        item.windowClass.number = classNumber;
    }
    item.title.isName = true;
    item.title.name = text;
    item.cx = 50;
    item.cy = 14;
    return item;
}

// The frame's template: its controls, with the machine's words on its
// buttons; the layout comes with the pages' sizes. Mirrored pages (a
// right-to-left library's) get a mirrored frame: tabs from the right, the
// buttons at the left.
DialogTemplate FrameTemplate(const Sheet& sheet) {
    const DialogTemplate& first = sheet.pages.front().pageTemplate;
    DialogTemplate t;
    t.style = DS_SETFONT | DS_MODALFRAME | DS_3DLOOK | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU |
              ((sheet.flags & PSH_NOCONTEXTHELP) ? 0 : DS_CONTEXTHELP);
    t.exStyle = WS_EX_CONTROLPARENT | ((sheet.flags & PSH_RTLREADING) ? WS_EX_RTLREADING : 0) |
                (first.exStyle & WS_EX_LAYOUTRTL);
    t.cx = 212;
    t.cy = 188;
    t.hasFont = true;
    t.pointSize = first.hasFont ? first.pointSize : 8;
    t.weight = first.hasFont ? first.weight : 400;
    t.typeface = first.hasFont ? first.typeface : u"MS Shell Dlg";
    constexpr WORD kButton = 0x80;
    t.items.push_back(Item(WC_TABCONTROLW, 0, u"", IDC_TABCONTROL, WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS));
    t.items.push_back(
        Item(nullptr, kButton, SystemTextOf(SystemText::ok), IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON));
    t.items.push_back(
        Item(nullptr, kButton, SystemTextOf(SystemText::cancel), IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON));
    t.items.push_back(Item(nullptr, kButton, SystemTextOf(SystemText::apply), IDC_APPLY_BUTTON,
                           WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON));
    t.items.push_back(
        Item(nullptr, kButton, SystemTextOf(SystemText::help), IDHELP, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON));
    return t;
}

// The sheet's pages from the header, each with its template; pages whose
// template cannot be read go at once.
bool CollectPages(LPCPROPSHEETHEADERW header, Sheet& sheet) {
    std::vector<HPROPSHEETPAGE> handles;
    if (header->dwFlags & PSH_PROPSHEETPAGE) {
        const auto* at = reinterpret_cast<const BYTE*>(header->ppsp);
        for (UINT i = 0; at && i < header->nPages; ++i) {
            const auto* record = reinterpret_cast<LPCPROPSHEETPAGEW>(at);
            if (record->dwSize < PROPSHEETPAGEW_V1_SIZE)
                break;
            if (HPROPSHEETPAGE page = CreatePropertySheetPageW(record))
                handles.push_back(page);
            at += record->dwSize;
        }
    } else {
        for (UINT i = 0; header->phpage && i < header->nPages; ++i)
            if (IsLivePage(header->phpage[i]))
                handles.push_back(header->phpage[i]);
    }
    int start = (header->dwFlags & PSH_USEPSTARTPAGE) ? -1 : static_cast<int>(header->nStartPage);
    std::u16string startTitle = (header->dwFlags & PSH_USEPSTARTPAGE)
                                    ? TextOrResource(header->hInstance, header->pStartPage)
                                    : std::u16string();
    for (std::size_t i = 0; i < handles.size(); ++i) {
        SheetPage entry;
        entry.page = handles[i];
        if (!PageTemplate(entry.page, entry.pageTemplate)) {
            DestroyPropertySheetPage(entry.page);
            continue;
        }
        if (start < 0 && (entry.page->title == startTitle || entry.pageTemplate.title == startTitle))
            sheet.start = static_cast<int>(sheet.pages.size());
        sheet.pages.push_back(std::move(entry));
    }
    if (start >= 0 && start < static_cast<int>(sheet.pages.size()))
        sheet.start = start;
    return !sheet.pages.empty();
}

} // namespace
} // namespace platform::windows

using namespace platform;
using namespace platform::windows;

INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header) {
    if (!header || header->dwSize < PROPSHEETHEADERW_V1_SIZE || header->nPages > MAXPROPPAGES) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // Only the modal property sheet is played; wizards and modeless sheets are not.
    if (header->dwFlags & (PSH_WIZARD | PSH_MODELESS)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return -1;
    }
    Sheet sheet;
    sheet.flags = header->dwFlags;
    sheet.instance = header->hInstance;
    sheet.caption = Caption(header->dwFlags, TextOrResource(header->hInstance, header->pszCaption));
    sheet.callback = (header->dwFlags & PSH_USECALLBACK) ? header->pfnCallback : nullptr;
    INT_PTR result = -1;
    if (CollectPages(header, sheet)) {
        DialogTemplate frame = FrameTemplate(sheet);
        result = RunModalFromTemplate(frame, header->hInstance, header->hwndParent, SheetProc,
                                      reinterpret_cast<LPARAM>(&sheet));
    } else {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    // The sheet's pages go with it: their windows went with the frame.
    for (auto& page : sheet.pages)
        DestroyPropertySheetPage(page.page);
    return result;
}
