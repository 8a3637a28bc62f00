#include "plugin/property_sheets.h"

#include <array>

#include "model/res_string.h"
#include "pages/framework/apply_devmode.h"
#include "pages/basic/basic_page.h"
#include "pages/device/device_page.h"
#include "pages/layout/layout_page.h"
#include "pages/framework/page_state_table.h"
#include "pages/paper/paper_page.h"
#include "pages/watermark/watermark_page.h"
#include "platform/activation_context.h"
#include "platform/controls.h"
#include "platform/resources.h"
#include "plugin/document_properties.h"
#include "plugin/export_guard.h"
#include "plugin/plugin_state.h"
#include "plugin/printprops_exports.h"
#include "plugin/sheet_act_ctx.h"
#include "plugin/ui_context.h"
#include "resources/printprops_ids.h"

namespace {

constexpr DWORD kAllControlClasses = 0x3FFF;
constexpr int kTitleChars = 256;

struct PageEntry {
    int templateId;
    UINT titleId;
    DLGPROC proc;
};

constexpr std::array<PageEntry, 4> kDocumentPages{{
    {IDD_BASIC_PAGE, IDS_BASIC_TITLE, BasicPageProc},
    {IDD_PAPER_PAGE, IDS_PAPER_TITLE, PaperPageProc},
    {IDD_LAYOUT_PAGE, IDS_LAYOUT_TITLE, LayoutPageProc},
    {IDD_WATERMARK_PAGE, IDS_WATERMARK_TITLE, WatermarkPageProc},
}};
constexpr PageEntry kDevicePage{IDD_DEVICE_PAGE, IDS_DEVICE_TITLE, DevicePageProc};

void InitControls() {
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), kAllControlClasses};
    InitCommonControlsEx(&init);
}

HINSTANCE SheetLibrary(const UI_CONTEXT* context) {
    return context != nullptr && context->languageLibrary != nullptr ? context->languageLibrary
                                                                      : GlobalLanguageLibrary();
}

bool HasTemplate(HINSTANCE library, int id) {
    return library != nullptr && FindResourceW(library, MAKEINTRESOURCEW(id), RT_DIALOG) != nullptr;
}

PROPSHEETPAGEW PageRecord(UI_CONTEXT& context, HINSTANCE library, const PageEntry& entry, std::u16string& title,
                          HANDLE actCtx, bool first) {
    PROPSHEETPAGEW page{};
    page.dwSize = PROPSHEETPAGEW_V4_SIZE;
    page.dwFlags = PSP_USEICONID | PSP_HASHELP;
    page.hInstance = library;
    page.pszTemplate = MAKEINTRESOURCEW(entry.templateId);
    page.pfnDlgProc = entry.proc;
    page.lParam = reinterpret_cast<LPARAM>(&context);
    WCHAR buffer[kTitleChars] = {};
    if (LoadStringW(library, entry.titleId, buffer, kTitleChars) > 0) {
        title = buffer;
        page.dwFlags |= PSP_USETITLE;
        page.pszTitle = title.c_str();
    }
    if (actCtx != INVALID_HANDLE_VALUE && actCtx != nullptr) {
        page.dwFlags |= PSP_USEFUSIONCONTEXT;
        page.hActCtx = actCtx;
    }
    if (first) {
        page.dwFlags |= PSP_USECALLBACK;
        page.pfnCallback = PageCallback;
    }
    return page;
}

void FreeSheetContext(UI_CONTEXT* context) {
    if (context == nullptr) {
        return;
    }
    if (context->holdsActCtx) {
        ReleaseSheetActCtx();
    }
    FreeUiContext(context);
}

// Adds the pages; stops at the first the sheet refuses.
void AddPages(PPROPSHEETUI_INFO info, UI_CONTEXT& context, const PageEntry* entries, std::size_t count) {
    HINSTANCE library = SheetLibrary(&context);
    HANDLE actCtx = AcquireSheetActCtx();
    context.holdsActCtx = true;
    context.pfnComPropSheet = info->pfnComPropSheet;
    context.hComPropSheet = info->hComPropSheet;
    for (std::size_t i = 0; i < count; ++i) {
        PROPSHEETPAGEW page = PageRecord(context, library, entries[i], context.pageTitles[i], actCtx, i == 0);
        if (info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&page),
                                  0) <= 0) {
            break;
        }
    }
}

LONG InfoHeader(LPARAM lParam, LPWSTR printerName, const UI_CONTEXT* context) {
    auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
    if (header == nullptr) {
        return -1;
    }
    header->Flags = PSUIHDRF_PROPTITLE;
    header->pTitle = printerName;
    header->hInst = SheetLibrary(context);
    header->IconID = kSheetIconId;
    return 1;
}

// What the two sheets differ in.
struct SheetRequest {
    HANDLE printer;
    const DEVMODEW* input;
    LPWSTR printerName;
    DOCUMENTPROPERTYHEADER* documentHeader; // null for the device sheet
    const PageEntry* pages;
    std::size_t pageCount;
};

LONG InitSheet(PPROPSHEETUI_INFO info, const SheetRequest& request) {
    if (GlobalLanguageLibrary() == nullptr) {
        return -1;
    }
    UI_CONTEXT* context = CreateUiContext(request.printer, request.input);
    if (context == nullptr) {
        return -1;
    }
    const bool device = request.documentHeader == nullptr;
    context->deviceSheet = device ? 1 : 0;
    if (!device) {
        context->noPermission = (request.documentHeader->fMode & DM_NOPERMISSION) ? 1 : 0;
    }
    HINSTANCE library = SheetLibrary(context);
    std::array<PageEntry, kDocumentPages.size()> present{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < request.pageCount; ++i) {
        if (HasTemplate(library, request.pages[i].templateId)) {
            present[count++] = request.pages[i];
        }
    }
    if (count == 0) {
        FreeSheetContext(context);
        return -1;
    }
    AddPages(info, *context, present.data(), count);
    context->documentHeader = request.documentHeader;
    info->UserData = reinterpret_cast<ULONG_PTR>(context);
    info->Result = 0;
    return 1;
}

LONG RunSheet(PPROPSHEETUI_INFO info, LPARAM lParam, const SheetRequest& request) {
    InitControls();
    const bool device = request.documentHeader == nullptr;
    UI_CONTEXT* context = info->Reason == PROPSHEETUI_REASON_INIT ? nullptr
                                                                   : reinterpret_cast<UI_CONTEXT*>(info->UserData);
    if (context != nullptr) {
        context->deviceSheet = device ? 1 : 0;
        if (!device) {
            context->noPermission = (request.documentHeader->fMode & DM_NOPERMISSION) ? 1 : 0;
        }
    }
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        return InitSheet(info, request);
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
        return InfoHeader(lParam, request.printerName, context);
    case PROPSHEETUI_REASON_DESTROY:
        // The device sheet's page keeps no state objects.
        if (!device) {
            FreePageStates();
        }
        FreeSheetContext(context);
        info->UserData = 0;
        return 1;
    case PROPSHEETUI_REASON_SET_RESULT: {
        auto* result = reinterpret_cast<SETRESULT_INFO*>(lParam);
        // The document sheet commits before it takes the result, the device sheet after.
        if (!device) {
            ApplyDevmode(nullptr, context);
        }
        if (result != nullptr) {
            const bool failed = context != nullptr && context->copyOutFailed;
            info->Result = failed ? CPSUI_CANCEL : static_cast<ULONG_PTR>(result->Result);
        }
        if (device) {
            ApplyDevmode(nullptr, context);
        }
        return 1;
    }
    default:
        return -1;
    }
}

} // namespace

LONG DocumentPropertySheet(PPROPSHEETUI_INFO info, LPARAM lParam) {
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit);
    if (header == nullptr) {
        return -1;
    }
    return RunSheet(info, lParam,
                    {header->hPrinter, header->pdmIn, header->pszPrinterName, header, kDocumentPages.data(),
                     kDocumentPages.size()});
}

LONG DevicePropertySheet(PPROPSHEETUI_INFO info, LPARAM lParam) {
    auto* header = reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit);
    if (header == nullptr) {
        return -1;
    }
    return RunSheet(info, lParam, {header->hPrinter, nullptr, header->pszPrinterName, nullptr, &kDevicePage, 1});
}

UINT PageCallback(HWND window, UINT message, LPPROPSHEETPAGEW page) {
    switch (message) {
    case PSPCB_RELEASE: {
        auto* context = page != nullptr ? reinterpret_cast<UI_CONTEXT*>(page->lParam) : nullptr;
        if (context != nullptr && context->changed) {
            ApplyDevmode(window, context);
        }
        return 1;
    }
    case PSPCB_CREATE:
        return 1;
    default:
        return 0;
    }
}

LONG DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
    return GuardExport<LONG>(-1, [&]() -> LONG {
        if (pPSUIInfo == nullptr) {
            return QueryDevmode(reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam));
        }
        return DocumentPropertySheet(pPSUIInfo, lParam);
    });
}

LONG DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
    return GuardExport<LONG>(-1, [&]() -> LONG {
        if (pPSUIInfo == nullptr) {
            return -1;
        }
        return DevicePropertySheet(pPSUIInfo, lParam);
    });
}
