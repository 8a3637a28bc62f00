/*
 * Registers a sheet's page entries with the spooler's common property sheet UI. InitAndDisplay
 * checks that the header for the mode is present, lets AddPages fill pages_, stores the common
 * UI's callback and the header in the printer's UI data, loads the help map and calls DoDisplay.
 * DoDisplay hands each non-empty entry to pfnComPropSheet with app_ in lParam, so the page
 * procedures can find the application. The first page's module supplies one activation context for
 * all pages, and the sheet releases it when destroyed.
 */
#include "prop_sheet.h"

#include <cstdint>
#include <vector>

#include "platform/activation_context.h"
#include "platform/libraries.h"
#include "platform/resources.h"
#include "plugin_instance.h"
#include "sheets_trace.h"
#include "ui_app.h"

namespace {

constexpr DWORD kPageFlags = PSP_USETITLE | PSP_HASHELP; // 0x28
constexpr DWORD kModulePathChars = 260;
constexpr int kModulePathAttempts = 10;

// Keeps only the low 32 bits of a pointer so it fits the %X of the error trace.
DWORD LowBits(const void* pointer) { return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(pointer)); }

} // namespace

CPropSheet::~CPropSheet() {
    // The sheet made the context for its pages: it goes with the sheet.
    if (actCtx_ != nullptr)
        ReleaseActCtx(actCtx_);
}

BOOL CPropSheet::CreatePageDialog(HWND, const PROPSHEETPAGEW*) { return TRUE; }

LONG CPropSheet::InitAndDisplay(PROPSHEETUI_INFO* info, DOCUMENTPROPERTYHEADER* documentHeader,
                                DEVICEPROPERTYHEADER* deviceHeader, int mode) {
    // Example: kDeviceSheetMode with only a document header gives headerFits false, and the call
    // returns -1 before any page is added.
    bool headerFits = (mode == kDocumentSheetMode && documentHeader != nullptr) ||
                      (mode == kDeviceSheetMode && deviceHeader != nullptr);
    if (!headerFits || info == nullptr) {
        FAX_ERROR(kPropSheetSource, u"InitAndDisplay failed docPh:0x%X, devPh:0x%X, mode: %d", LowBits(documentHeader),
                  LowBits(deviceHeader), mode);
        return -1;
    }
    HANDLE printer = mode == kDocumentSheetMode ? documentHeader->hPrinter : deviceHeader->hPrinter;
    AddPages();
    if (app_ == nullptr) {
        FAX_ERROR(kPropSheetSource, u"POINTER ERR!");
        return -1;
    }
    CUIData* data = app_->GetUIData(printer);
    data->hComPropSheet = info->hComPropSheet;
    data->pfnComPropSheet = info->pfnComPropSheet;
    data->documentHeader = mode == kDocumentSheetMode ? documentHeader : nullptr;
    data->deviceHeader = mode == kDeviceSheetMode ? deviceHeader : nullptr;
    data->UpdatePrinterFeatures();
    LoadHelpIdMap();
    return DoDisplay(info);
}

BOOL CPropSheet::DoDisplay(PROPSHEETUI_INFO* info) {
    // Result starts at 1 and drops to 0 only when the common UI refuses a page; the BOOL returned
    // matches it.
    info->Result = 1;
    info->UserData = reinterpret_cast<ULONG_PTR>(app_);
    PROPSHEETPAGEW descriptor{};
    descriptor.dwSize = PROPSHEETPAGEW_V4_SIZE;
    descriptor.dwFlags = kPageFlags;
    CUIData* data = app_->GetUIData(nullptr);
    HMODULE resources = data->GetResourceModule();
    BOOL result = TRUE;
    int visited = 0;
    // One descriptor serves every entry: the per-page fields are set anew each time, while
    // PSP_USEFUSIONCONTEXT, once added, stays set for later pages.
    for (dialogpage& entry : pages_) {
        if (entry.templateId == 0)
            continue;
        ++visited;
        LPCWSTR templateName = MAKEINTRESOURCEW(entry.templateId);
        HINSTANCE instance = resources != nullptr && FindResourceW(resources, templateName, RT_DIALOG) != nullptr
                                 ? resources
                                 : FaxPropsInstance();
        // No fallback for the title: a library without it leaves the tab empty.
        entry.title[0] = 0;
        LoadStringW(resources, entry.titleId, entry.title, static_cast<int>(std::size(entry.title)));
        descriptor.hInstance = instance;
        descriptor.pszTemplate = templateName;
        descriptor.pszTitle = entry.title;
        descriptor.pfnDlgProc = entry.dialogProc;
        descriptor.lParam = reinterpret_cast<LPARAM>(app_);
        // Only the first page's module makes the context and later pages reuse actCtx_; an
        // INVALID_HANDLE_VALUE result is stored as null, so the destructor never releases it.
        if (actCtx_ == nullptr) {
            HANDLE context = GetActivationContext(instance);
            actCtx_ = context != INVALID_HANDLE_VALUE ? context : nullptr;
        }
        if (actCtx_ != nullptr) {
            descriptor.hActCtx = actCtx_;
            descriptor.dwFlags |= PSP_USEFUSIONCONTEXT;
        }
        // A zero return means the page was not added; the loop stops, and the remaining entries
        // are not offered.
        if (info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                                  reinterpret_cast<LPARAM>(&descriptor), 0) == 0) {
            FAX_WARNING(kPropSheetSource, u"pfnComPropSheet(ADD_PROPSHEETPAGE) returned NULL Handle\n");
            info->Result = 0;
            result = FALSE;
            break;
        }
    }
    FAX_INFO(u"DoDisplay return %ld. Add all %d pages", static_cast<LONG>(result), visited);
    return result;
}

HANDLE GetActivationContext(HMODULE module) {
    std::vector<WCHAR> path(kModulePathChars);
    bool found = false;
    // The buffer doubles until the path fits, because GetModuleFileNameW returns the buffer size
    // when it truncates. Example: a 300-character path returns 260 on the first try, the buffer
    // grows to 520, and the second try returns 300 and succeeds. After ten tries, the last with
    // 133120 characters, the search gives up.
    for (int attempt = 0; attempt < kModulePathAttempts; ++attempt) {
        DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return INVALID_HANDLE_VALUE;
        if (length < path.size()) {
            found = true;
            break;
        }
        path.resize(path.size() * 2);
    }
    if (!found)
        return INVALID_HANDLE_VALUE;
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = path.data();
    request.lpResourceName = MAKEINTRESOURCEW(2);
    return CreateActCtxW(&request);
}
