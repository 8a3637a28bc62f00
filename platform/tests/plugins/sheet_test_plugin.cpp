// A printer interface library whose property sheets hold the fixture pages:
// the document sheet the General and Layout pages (four pages when the
// queue is named "Four pages"), the device sheet the General page. OK
// writes the copies into the output device mode. Tests read the calls it
// received through SheetPluginLog.
#include <cstring>
#include <functional>
#include <mutex>
#include <string>

#include "platform/printer_interface.h"
#include "platform/text.h"
#include "platform_testing/sheet_pages.h"
#include "sheet_ids.h"

namespace {

// Saved by DllMain and passed to every page that is built, so it must be set before any sheet is
// opened.
HINSTANCE self = nullptr;
std::mutex logMutex;
// Shared by every sheet and thread and guarded by logMutex; each Record call appends exactly one
// line.
std::string log;

void Record(const std::string& line) {
    std::lock_guard lock(logMutex);
    log += line;
    log += '\n';
}

// State for one open sheet, created at INIT, kept in info->UserData and deleted at DESTROY. The
// pages receive a pointer to settings, so it must outlive them.
struct Session {
    platform_testing::SheetSettings settings;
    PROPSHEETUI_INFO* info = nullptr;
};

// Asks the host to add one page through pfnComPropSheet and records "added <id>", with " failed"
// appended when the host returns a zero handle.
void AddPage(PPROPSHEETUI_INFO info, Session& session, int id) {
    PROPSHEETPAGEW page = platform_testing::SheetPage(self, id, &session.settings);
    LONG_PTR handle = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                                            reinterpret_cast<LPARAM>(&page), 0);
    Record("added " + std::to_string(id) + (handle ? "" : " failed"));
}

// The reasons both sheets share; `pages` are added at INIT.
LONG Sheet(PPROPSHEETUI_INFO info, LPARAM lParam, const char* which, std::initializer_list<int> pages,
           const std::function<void(Session&)>& load, const std::function<void(Session&)>& store) {
    // Every reason is logged, including those that fall through to the default case.
    Record(std::string(which) + " reason=" + std::to_string(info->Reason));
    auto* session = reinterpret_cast<Session*>(info->UserData);
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
        session = new Session;
        info->UserData = reinterpret_cast<ULONG_PTR>(session);
        // The result starts as cancel, so a sheet closed without a page reporting OK never runs
        // store.
        info->Result = CPSUI_CANCEL;
        // Pages tell the host how they were closed.
        HANDLE host = info->hComPropSheet;
        PFNCOMPROPSHEET call = info->pfnComPropSheet;
        // Captures the host handle and callback by value. A page's closed(ok) sends
        // CPSFUNC_SET_RESULT, which comes back here as PROPSHEETUI_REASON_SET_RESULT and updates
        // info->Result.
        session->settings.closed = [host, call](bool ok) {
            call(host, CPSFUNC_SET_RESULT, 0, ok ? CPSUI_OK : CPSUI_CANCEL);
        };
        // Runs before the pages are added, so they start from the incoming copies.
        if (load)
            load(*session);
        for (int id : pages)
            AddPage(info, *session, id);
        return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
        // Static so the title pointer stays valid after this call returns.
        static char16_t title[] = u"Fixture Printer";
        header->pTitle = title;
        header->Flags = PSUIHDRF_PROPTITLE;
        return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
        info->Result = static_cast<ULONG_PTR>(reinterpret_cast<SETRESULT_INFO*>(lParam)->Result);
        Record(std::string(which) + " result=" + std::to_string(info->Result));
        return 1;
    case PROPSHEETUI_REASON_DESTROY:
        // UserData is zero when INIT never ran or the session was already deleted, so a repeated
        // destroy does nothing. The page log lines, each indented by two spaces, are recorded
        // together with the destroy line.
        if (session) {
            std::string pages;
            for (const auto& line : session->settings.log)
                pages += "  " + line + "\n";
            Record(pages + std::string(which) + " destroy closed=" + std::to_string(lParam) +
                   " copies=" + std::to_string(session->settings.copies));
            if (store && info->Result == CPSUI_OK)
                store(*session);
            delete session;
            info->UserData = 0;
        }
        return 1;
    default:
        return 1;
    }
}

// Zeroes the whole DEVMODEW and copies at most CCHDEVICENAME - 1 units of the name, leaving the
// last unit as the terminator. Only copies is marked as set, with the value 1.
void FillDefault(DEVMODEW* dm, const WCHAR* name) {
    std::memset(dm, 0, sizeof(DEVMODEW));
    for (int i = 0; name && name[i] && i < CCHDEVICENAME - 1; ++i)
        dm->dmDeviceName[i] = name[i];
    dm->dmSpecVersion = 0x401;
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmFields = DM_COPIES;
    dm->dmCopies = 1;
}

} // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT BOOL DllMain(HINSTANCE instance, DWORD, LPVOID) {
    self = instance;
    return TRUE;
}

// Copies the log under the lock into a static string; the pointer stays valid until the next call.
EXPORT const char* SheetPluginLog() {
    std::lock_guard lock(logMutex);
    static std::string copy;
    copy = log;
    return copy.c_str();
}

EXPORT LONG DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
    // Without a sheet this is the direct call. With fMode 0 or no output buffer it only reports
    // the size, storing it in cbOut as well; otherwise it writes the defaults and returns IDOK.
    if (!info) {
        auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
        if (header->fMode == 0 || !header->pdmOut)
            return header->cbOut = sizeof(DEVMODEW);
        FillDefault(header->pdmOut, header->pszPrinterName);
        return IDOK;
    }
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit);
    // The four-page layout is chosen only for the exact, case-sensitive queue name.
    bool four = header && header->pszPrinterName && std::u16string(header->pszPrinterName) == u"Four pages";
    // The copies the application gave come in; OK sends the page's out.
    auto load = [header](Session& session) {
        if ((header->fMode & DM_IN_BUFFER) && header->pdmIn && (header->pdmIn->dmFields & DM_COPIES))
            session.settings.copies = header->pdmIn->dmCopies;
    };
    auto store = [header](Session& session) {
        if ((header->fMode & DM_OUT_BUFFER) && header->pdmOut) {
            // The output is rebuilt from the defaults, so of the input only copies is carried
            // over.
            FillDefault(header->pdmOut, header->pszPrinterName);
            header->pdmOut->dmCopies = static_cast<short>(session.settings.copies);
        }
    };
    if (four)
        return Sheet(info, lParam, "document", {IDD_PAGE_GENERAL, IDD_PAGE_LAYOUT, IDD_PAGE_PAPER, IDD_PAGE_QUALITY},
                     load, store);
    return Sheet(info, lParam, "document", {IDD_PAGE_GENERAL, IDD_PAGE_LAYOUT}, load, store);
}

EXPORT LONG DrvDevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
    if (info && info->Reason == PROPSHEETUI_REASON_INIT) {
        auto* header = reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit);
        // The flags and printer name are recorded once, at INIT.
        Record("device flags=" + std::to_string(header->Flags) + " printer=" +
               platform::ToUtf8(header->pszPrinterName));
    }
    // The device sheet has no load or store, so it never writes a device mode; without info it
    // returns -1.
    return info ? Sheet(info, lParam, "device", {IDD_PAGE_GENERAL}, {}, {}) : -1;
}
