// The spooler's printer-interface host: a queue's plug-in gets a property
// sheet through its DrvDocumentPropertySheets or DrvDevicePropertySheets,
// called with PROPSHEETUI_INFO through the reasons INIT (it adds its pages
// through the host's callback), GET_INFO_HEADER (title and flags), then
// DESTROY once the sheet is closed; SET_RESULT passes a page's result up.
#include <mutex>
#include <set>

#include "platform/printer_interface.h"
#include "platform/property_sheets.h"
#include "platform/text.h"
#include "spooler_internal.h"
#include "spooler_plugin.h"
#include "spooler_property_sheets.h"

namespace platform::spooler {
namespace {

using SheetEntry = LONG (*)(PPROPSHEETUI_INFO info, LPARAM lParam);

// State for one run of a plug-in's sheet. Its address is the hComPropSheet handle the plug-in
// passes back to ComPropSheet, and pages collects every page the plug-in adds so they can be shown
// or destroyed.
struct SheetHost {
    SheetEntry entry = nullptr;
    PROPSHEETUI_INFO info{};
    std::vector<HPROPSHEETPAGE> pages;
};

// The set of hosts currently inside RunPropertySheetHost, guarded by lock, so that ComPropSheet
// can reject any handle that is not a running host.
struct Hosts {
    std::mutex lock;
    std::set<SheetHost*> live;
};

Hosts& LiveHosts() {
    // Allocated once and never freed, so no destructor runs for it at program exit.
    static Hosts* hosts = new Hosts;
    return *hosts;
}

// Turns a handle back into a host only while it is registered. Any other value, including a host
// whose run has ended, gives nullptr.
SheetHost* HostOf(HANDLE handle) {
    std::lock_guard g(LiveHosts().lock);
    auto* host = static_cast<SheetHost*>(handle);
    return LiveHosts().live.count(host) ? host : nullptr;
}

// The callback the plug-in reaches through pfnComPropSheet. An unknown handle gives -1 and an
// unsupported function gives 0.
LONG_PTR ComPropSheet(HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2) {
    SheetHost* host = HostOf(handle);
    if (!host)
        return -1;
    switch (function) {
    case CPSFUNC_ADD_PROPSHEETPAGEW: {
        // A failed create returns null, which reaches the plug-in as 0, and no page is recorded.
        HPROPSHEETPAGE page = CreatePropertySheetPageW(reinterpret_cast<LPCPROPSHEETPAGEW>(lParam1));
        if (page)
            host->pages.push_back(page);
        return reinterpret_cast<LONG_PTR>(page);
    }
    // Adopts a page the plug-in built itself. A null page is refused with 0.
    case CPSFUNC_ADD_HPROPSHEETPAGE: {
        auto page = reinterpret_cast<HPROPSHEETPAGE>(lParam1);
        if (!page)
            return 0;
        host->pages.push_back(page);
        return reinterpret_cast<LONG_PTR>(page);
    }
    case CPSFUNC_SET_RESULT: {
        // The page's result goes to the function that added it: here the plug-in.
        HANDLE target = lParam1 ? reinterpret_cast<HANDLE>(lParam1) : handle;
        // A nonzero lParam1 must be one of this host's recorded pages. Otherwise the call fails
        // with -1 and the plug-in is not called.
        if (target != handle && std::find(host->pages.begin(), host->pages.end(),
                                          reinterpret_cast<HPROPSHEETPAGE>(target)) == host->pages.end())
            return -1;
        SETRESULT_INFO result{};
        result.cbSize = sizeof result;
        result.hSetResult = target;
        result.Result = lParam2;
        host->info.Reason = PROPSHEETUI_REASON_SET_RESULT;
        // The entry's return value is ignored. Once the entry is reached, the callback reports 1.
        host->entry(&host->info, reinterpret_cast<LPARAM>(&result));
        return 1;
    }
    default:
        return 0;
    }
}

} // namespace

// The host lives on this stack frame and is registered only for this call, so handles from other
// runs never match it.
DWORD RunPropertySheetHost(SheetEntry entry, LPARAM lParamInit, HWND parent, const std::u16string& title,
                           ULONG_PTR& result) {
    SheetHost host;
    host.entry = entry;
    {
        std::lock_guard g(LiveHosts().lock);
        LiveHosts().live.insert(&host);
    }
    PROPSHEETUI_INFO& info = host.info;
    info.cbSize = sizeof info;
    info.Version = PROPSHEETUI_INFO_VERSION;
    info.Flags = PSUIINFO_UNICODE;
    info.Reason = PROPSHEETUI_REASON_INIT;
    info.hComPropSheet = &host;
    info.pfnComPropSheet = ComPropSheet;
    info.lParamInit = lParamInit;
    DWORD rc = ERROR_SUCCESS;
    bool closed = false;
    // An INIT return below 1 means failure. It skips the sheet, gives ERROR_CANCELLED and still
    // goes on to DESTROY with FALSE.
    if (entry(&info, lParamInit) < 1) {
        rc = ERROR_CANCELLED;
    } else {
        // A private copy, so pTitle points at writable text that stays alive until the sheet is
        // done.
        std::u16string caption = title;
        PROPSHEETUI_INFO_HEADER header{};
        header.cbSize = sizeof header;
        header.pTitle = caption.data();
        header.hWndParent = parent;
        info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
        // The return is ignored. The plug-in may change the header's title, parent, instance or
        // flags, and the code below reads them back.
        entry(&info, reinterpret_cast<LPARAM>(&header));
        // INIT succeeded but added no pages, so there is nothing to show.
        if (host.pages.empty()) {
            rc = ERROR_INVALID_DATA;
        } else {
            PROPSHEETHEADERW sheet{};
            sheet.dwSize = sizeof sheet;
            // Only these two header flags are carried over to the sheet.
            sheet.dwFlags = ((header.Flags & PSUIHDRF_PROPTITLE) ? PSH_PROPTITLE : 0) |
                            ((header.Flags & PSUIHDRF_NOAPPLYNOW) ? PSH_NOAPPLYNOW : 0);
            sheet.hwndParent = header.hWndParent;
            sheet.hInstance = header.hInst;
            sheet.pszCaption = header.pTitle ? header.pTitle : caption.c_str();
            sheet.nPages = static_cast<UINT>(host.pages.size());
            sheet.phpage = host.pages.data();
            INT_PTR shown = PropertySheetW(&sheet);
            host.pages.clear(); // the sheet destroyed them
            if (shown < 0)
                rc = GetLastError() ? GetLastError() : static_cast<DWORD>(ERROR_INVALID_DATA);
            else
                closed = true;
        }
    }
    // Pages never handed to a sheet go here.
    for (HPROPSHEETPAGE page : host.pages)
        DestroyPropertySheetPage(page);
    host.pages.clear();
    // DESTROY is sent on every path. Its lParam is TRUE only when the sheet was actually shown.
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    entry(&info, closed ? TRUE : FALSE);
    result = info.Result;
    {
        std::lock_guard g(LiveHosts().lock);
        // The host is unregistered only after DESTROY, so callbacks made during DESTROY still find
        // it.
        LiveHosts().live.erase(&host);
    }
    return rc;
}

} // namespace platform::spooler

using namespace platform;
using namespace platform::spooler;

// Shows the queue plug-in's device sheet. Any nonzero code from the Guard body is stored with
// SetLastError and gives FALSE.
BOOL PrinterProperties(HWND hWnd, HANDLE hPrinter) {
    DWORD rc = Guard([&]() -> DWORD {
        std::shared_ptr<PrinterHandle> handle;
        if (DWORD rc = QueueHandle(hPrinter, handle); rc != ERROR_SUCCESS)
            return rc;
        auto sheets = plugin::ExportAs<PFN_DrvDevicePropertySheets>(handle->name, "DrvDevicePropertySheets");
        if (!sheets)
            return ERROR_PROC_NOT_FOUND;
        // A local copy, because pszPrinterName takes a non-const pointer that must stay valid
        // until the host returns.
        std::u16string name = handle->name;
        DEVICEPROPERTYHEADER header{};
        header.cbSize = sizeof header;
        // Handles opened without administer access ask the plug-in for a read-only sheet through
        // DPS_NOPERMISSION.
        header.Flags = (handle->access & PRINTER_ACCESS_ADMINISTER) ? 0 : DPS_NOPERMISSION;
        header.hPrinter = hPrinter;
        header.pszPrinterName = name.data();
        ULONG_PTR result = 0;
        return RunPropertySheetHost(sheets, reinterpret_cast<LPARAM>(&header), hWnd, name, result);
    });
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return FALSE;
    }
    return TRUE;
}
