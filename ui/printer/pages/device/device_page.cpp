#include "pages/device/device_page.h"

#include <vector>

#include "model/res_string.h"
#include "pages/framework/page_help.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "platform/processes.h"
#include "platform/property_sheets.h"
#include "platform/spooler.h"
#include "platform/spooler_records.h"
#include "platform/window.h"
#include "plugin/ui_context.h"
#include "resources/printprops_ids.h"

#ifndef ZERUV_MAKER_WEB_SITE
#error "the build names the maker's web site (ZERUV_MAKER_WEB_SITE)"
#endif

namespace {

constexpr int kTextChars = 260;
constexpr UINT kTitle = IDS_DEVICE_TITLE;
constexpr int kDriverName = IDC_DEVICE_DRIVER_NAME;
constexpr int kDriverVersion = IDC_DEVICE_DRIVER_VERSION;
constexpr int kWebSiteButton = IDC_DEVICE_WEB_SITE;
constexpr int kHiddenControl = IDC_DEVICE_HIDDEN;
constexpr int kHiddenCombo = IDC_DEVICE_HIDDEN_COMBO;
constexpr DWORD kPageHelpTopic = 511;

struct ItemText {
    int id;
    UINT stringId;
};
constexpr ItemText kTexts[] = {{IDC_DEVICE_CAPTION_1, IDS_DEVICE_CAPTION_1},
                               {IDC_DEVICE_CAPTION_2, IDS_DEVICE_CAPTION_2},
                               {IDC_DEVICE_CAPTION_3, IDS_DEVICE_CAPTION_3},
                               {kWebSiteButton, IDS_DEVICE_WEB_SITE},
                               {kHiddenControl, IDS_DEVICE_HIDDEN}};

constexpr HelpTopic kHelp[] = {{kHiddenCombo, 1171},   {kHiddenControl, 1171},        {IDC_DEVICE_HELP_TARGET, 1170},
                               {kWebSiteButton, 1170}, {IDC_DEVICE_CAPTION_3, 1170}};

constexpr std::u16string_view kMakerWebSite = u"" ZERUV_MAKER_WEB_SITE;

UI_CONTEXT* Context(HWND window) { return reinterpret_cast<UI_CONTEXT*>(GetWindowLongPtrW(window, DWLP_USER)); }

// dwlDriverVersion of the printer's driver (level 6); false when it cannot be read.
bool ReadDriverVersion(HANDLE printer, ULONGLONG& version) {
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 6, nullptr, 0, &needed);
    if (needed < sizeof(DRIVER_INFO_6W)) {
        return false;
    }
    std::vector<BYTE> block(needed, 0);
    if (!GetPrinterDriverW(printer, nullptr, 6, block.data(), needed, &needed)) {
        return false;
    }
    version = reinterpret_cast<const DRIVER_INFO_6W*>(block.data())->dwlDriverVersion;
    return true;
}

void InitPage(HWND window, UI_CONTEXT* context) {
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    HINSTANCE library = context != nullptr ? context->languageLibrary : nullptr;
    std::u16string title = LoadResText(library, kTitle, kTextChars);
    SetWindowTextW(window, title.c_str());
    for (const ItemText& item : kTexts) {
        if (HWND control = GetDlgItem(window, item.id)) {
            std::u16string text = LoadResText(library, item.stringId, kTextChars);
            SetWindowTextW(control, text.c_str());
        }
    }
    if (HWND hidden = GetDlgItem(window, kHiddenControl)) {
        ShowWindow(hidden, SW_HIDE);
    }
    if (HWND combo = GetDlgItem(window, kHiddenCombo)) {
        EnableWindow(combo, FALSE);
        ShowWindow(combo, SW_HIDE);
    }
    if (context == nullptr) {
        return;
    }
    SetDlgItemTextW(window, kDriverName, context->driverName);
    ULONGLONG version = 0;
    std::u16string versionText = ReadDriverVersion(context->printer, version) ? DriverVersionText(version) : u"";
    SetDlgItemTextW(window, kDriverVersion, versionText.c_str());
}

} // namespace

std::u16string_view MakerWebSite() { return kMakerWebSite; }

std::u16string DriverVersionText(ULONGLONG version) {
    return platform::Format(u"%d.%d.%d.%d", static_cast<int>((version >> 48) & 0xFFFF),
                            static_cast<int>((version >> 32) & 0xFFFF), static_cast<int>((version >> 16) & 0xFFFF),
                            static_cast<int>(version & 0xFFFF));
}

INT_PTR DevicePageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* page = reinterpret_cast<PROPSHEETPAGEW*>(lParam);
        InitPage(window, page != nullptr ? reinterpret_cast<UI_CONTEXT*>(page->lParam) : nullptr);
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kWebSiteButton && HIWORD(wParam) == BN_CLICKED) {
            // A browser that does not start is not reported.
            std::u16string site(kMakerWebSite);
            ShellExecuteW(window, u"open", site.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        }
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header == nullptr) {
            return 0;
        }
        if (header->code == PSN_HELP) {
            ShowHelp(window, kPageHelpTopic);
            return 1;
        }
        if (header->code == PSN_RESET) {
            if (UI_CONTEXT* context = Context(window)) {
                context->changed = 0;
            }
        }
        return 0;
    }
    case WM_HELP:
        ShowControlHelp(window, lParam, kHelp);
        return 0;
    default:
        return 0;
    }
}
