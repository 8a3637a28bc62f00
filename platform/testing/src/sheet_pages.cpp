// The fixture property pages: they keep their settings and log what the
// sheet tells them.
#include "platform_testing/sheet_pages.h"

#include <fstream>

#include "platform/controls.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/spooler_fixture.h"
#include "sheet_ids.h"

namespace platform_testing {
namespace {

SheetSettings* SettingsOf(HWND page) { return reinterpret_cast<SheetSettings*>(GetWindowLongPtrW(page, DWLP_USER)); }

std::string Title(HWND page) {
    WCHAR buffer[64] = {};
    GetWindowTextW(page, buffer, 64);
    return platform::ToUtf8(buffer);
}

void Log(HWND page, const std::string& what) { SettingsOf(page)->log.push_back(Title(page) + " " + what); }

void Load(HWND page, const SheetSettings& s) {
    if (GetDlgItem(page, IDC_SHEET_NAME)) {
        SetDlgItemTextW(page, IDC_SHEET_NAME, s.name.c_str());
        CheckDlgButton(page, IDC_SHEET_COLLATE, s.collate ? BST_CHECKED : BST_UNCHECKED);
    }
    if (GetDlgItem(page, IDC_SHEET_COPIES)) {
        SetDlgItemInt(page, IDC_SHEET_COPIES, static_cast<UINT>(s.copies), FALSE);
        CheckRadioButton(page, IDC_SHEET_PORTRAIT, IDC_SHEET_LANDSCAPE,
                         s.landscape ? IDC_SHEET_LANDSCAPE : IDC_SHEET_PORTRAIT);
    }
}

// The control holding a value the page cannot keep, or null.
HWND Invalid(HWND page) {
    if (HWND name = GetDlgItem(page, IDC_SHEET_NAME); name && GetWindowTextLengthW(name) == 0)
        return name;
    if (HWND copies = GetDlgItem(page, IDC_SHEET_COPIES)) {
        BOOL ok = FALSE;
        UINT value = GetDlgItemInt(page, IDC_SHEET_COPIES, &ok, FALSE);
        if (!ok || value < 1 || value > 99)
            return copies;
    }
    return nullptr;
}

void Store(HWND page, SheetSettings& s) {
    if (GetDlgItem(page, IDC_SHEET_NAME)) {
        WCHAR buffer[64] = {};
        GetDlgItemTextW(page, IDC_SHEET_NAME, buffer, 64);
        s.name = buffer;
        s.collate = IsDlgButtonChecked(page, IDC_SHEET_COLLATE) == BST_CHECKED;
    }
    if (GetDlgItem(page, IDC_SHEET_COPIES)) {
        s.copies = static_cast<int>(GetDlgItemInt(page, IDC_SHEET_COPIES, nullptr, FALSE));
        s.landscape = IsDlgButtonChecked(page, IDC_SHEET_LANDSCAPE) == BST_CHECKED;
    }
}

INT_PTR Answer(HWND page, LONG_PTR result) {
    SetWindowLongPtrW(page, DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* record = reinterpret_cast<PROPSHEETPAGEW*>(lParam);
        // Filled before the page listens: the program's own texts change nothing.
        Load(page, *reinterpret_cast<SheetSettings*>(record->lParam));
        SetWindowLongPtrW(page, DWLP_USER, record->lParam);
        Log(page, "INITDIALOG");
        return TRUE;
    }
    case WM_COMMAND: {
        UINT code = HIWORD(wParam);
        if (SettingsOf(page) && (code == EN_CHANGE || code == BN_CLICKED))
            SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        return FALSE;
    }
    case WM_NOTIFY: {
        auto* notify = reinterpret_cast<PSHNOTIFY*>(lParam);
        SheetSettings* s = SettingsOf(page);
        if (!s)
            return FALSE;
        switch (notify->hdr.code) {
        case PSN_SETACTIVE:
            Log(page, "SETACTIVE");
            return Answer(page, 0);
        case PSN_KILLACTIVE:
            if (HWND bad = Invalid(page)) {
                Log(page, "KILLACTIVE refused");
                SetFocus(bad);
                return Answer(page, TRUE);
            }
            Log(page, "KILLACTIVE");
            return Answer(page, FALSE);
        case PSN_APPLY:
            Store(page, *s);
            Log(page, notify->lParam ? "APPLY ok" : "APPLY");
            if (notify->lParam && s->closed)
                s->closed(true);
            return Answer(page, PSNRET_NOERROR);
        case PSN_RESET:
            Log(page, "RESET");
            if (s->closed)
                s->closed(false);
            return TRUE;
        case PSN_HELP:
            Log(page, "HELP");
            return TRUE;
        case PSN_QUERYCANCEL:
            Log(page, "QUERYCANCEL");
            return Answer(page, FALSE);
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

UINT PageCallback(HWND, UINT message, LPPROPSHEETPAGEW record) {
    static const char* names[] = {"ADDREF", "RELEASE", "CREATE"};
    auto* s = reinterpret_cast<SheetSettings*>(record->lParam);
    s->log.push_back(std::string("callback ") + (message < 3 ? names[message] : "?") + " " +
                     std::to_string(reinterpret_cast<ULONG_PTR>(record->pszTemplate)));
    return 1;
}

} // namespace

PROPSHEETPAGEW SheetPage(HINSTANCE library, int templateId, SheetSettings* settings, bool callback) {
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.dwFlags = callback ? PSP_USECALLBACK : PSP_DEFAULT;
    page.hInstance = library;
    page.pszTemplate = MAKEINTRESOURCEW(templateId);
    page.pfnDlgProc = PageProc;
    page.lParam = reinterpret_cast<LPARAM>(settings);
    page.pfnCallback = callback ? PageCallback : nullptr;
    return page;
}

bool AddSheetQueue(const std::u16string& queue) {
    const std::u16string drivers = u"C:\\Windows\\System32\\spool\\drivers\\x64";
    std::error_code ec;
    std::filesystem::create_directories(platform::HostPath(drivers), ec);
    for (const char16_t* name : {u"\\TestRender.dll", u"\\TestRender.gpd"})
        std::ofstream(platform::HostPath(drivers + name)) << "x";
    std::filesystem::copy_file(BuildBinDir() / "sheet_test_plugin.so", platform::HostPath(drivers + u"\\SheetProps.dll"),
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)
        return false;
    // A second queue finds the driver already there.
    AddLevel3Driver(u"ZE-RUV Sheets", u"Windows x64", u"TestRender.dll", u"TestRender.gpd", u"SheetProps.dll", {});
    std::u16string name = queue, driver = u"ZE-RUV Sheets", port = u"LPT1:", processor = u"winprint";
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pDriverName = driver.data();
    info.pPortName = port.data();
    info.pPrintProcessor = processor.data();
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (!printer)
        return false;
    ClosePrinter(printer);
    return true;
}

} // namespace platform_testing
