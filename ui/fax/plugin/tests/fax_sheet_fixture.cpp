/*
 * Opens the fax queue's sheets for the tests in two ways. UseLanguageLibrary prepares the registry
 * and library before a sheet opens. OpenDocumentSheet and OpenDeviceSheet register the user's
 * actions with user_, then make the blocking spooler call that shows the sheet. RunDocumentSheet
 * instead calls the plug-in's export itself, with RecordingComPropSheet as the common UI callback
 * and a RecordingHost as its handle. It then builds a property sheet from the recorded pages and
 * ends with the DESTROY call; Item reaches the controls inside each page.
 */
#include "fax_sheet_fixture.h"

#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform_testing/programs.h"

namespace faxprops_plugin_test {

namespace {

// Page descriptors are copied before any refusal, so a refused page is still recorded. A refusal
// returns a null handle; otherwise the page is created and kept for the sheet.
LONG_PTR RecordingComPropSheet(HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2) {
    auto* host = static_cast<RecordingHost*>(handle);
    if (function == CPSFUNC_ADD_PROPSHEETPAGEW) {
        const auto* descriptor = reinterpret_cast<LPCPROPSHEETPAGEW>(lParam1);
        host->added.push_back(*descriptor);
        if (host->refuse)
            return 0;
        HPROPSHEETPAGE page = CreatePropertySheetPageW(descriptor);
        host->pages.push_back(page);
        return reinterpret_cast<LONG_PTR>(page);
    }
    // Results are recorded in order and acknowledged with 1; any other function gets 0.
    if (function == CPSFUNC_SET_RESULT) {
        host->results.push_back(lParam2);
        return 1;
    }
    return 0;
}

} // namespace

void FaxSheetTest::SetUp() {
    FaxPropsPluginTest::SetUp();
    // As the installer leaves the queue: the default fax device mode is its own.
    std::u16string name = kQueue;
    // printerEvent takes a writable name, hence the copy in name.
    ASSERT_TRUE(exports_.printerEvent(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
}

void FaxSheetTest::UseLanguageLibrary(const char* fixture) {
    fax_test::SetHklmText(u"Software\\" + fax_test::kDriverName, u"Suffix", u"enus");
    if (fixture != nullptr)
        platform_testing::InstallProgram(std::string("faxcomn/7306fax") + fixture + ".dll",
                                         fax_test::kProgramDir + u"\\7306faxenus.dll");
}

LONG FaxSheetTest::OpenDocumentSheet(const std::function<void(HWND)>& act, DEVMODEW* out, DEVMODEW* in, DWORD fMode) {
    HANDLE printer = Open();
    bool shown = false;
    // Registered before the call, which blocks while the sheet is up; shown catches a sheet that
    // never appeared.
    user_.WhenDialogWaits([&](HWND sheet) {
        shown = true;
        act(sheet);
    });
    LONG answer = DocumentPropertiesW(nullptr, printer, queueName_.data(), out, in, fMode);
    EXPECT_TRUE(shown) << "no sheet was shown";
    return answer;
}

bool FaxSheetTest::OpenDeviceSheet(const std::function<void(HWND)>& act) {
    HANDLE printer = Open();
    bool shown = false;
    user_.WhenDialogWaits([&](HWND sheet) {
        shown = true;
        act(sheet);
    });
    BOOL done = PrinterProperties(nullptr, printer);
    EXPECT_TRUE(shown) << "no sheet was shown";
    return done != FALSE;
}

LONG FaxSheetTest::RunDocumentSheet(RecordingHost& host, DOCUMENTPROPERTYHEADER& header,
                                    const std::function<void(HWND)>& act, PROPSHEETUI_INFO* initInfo,
                                    const std::function<void()>& afterInit) {
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.Version = PROPSHEETUI_INFO_VERSION;
    info.Flags = PSUIINFO_UNICODE;
    info.Reason = PROPSHEETUI_REASON_INIT;
    info.hComPropSheet = &host;
    info.pfnComPropSheet = RecordingComPropSheet;
    // The header reaches the plug-in through lParamInit, and hComPropSheet is the host the
    // callback casts back.
    info.lParamInit = reinterpret_cast<LPARAM>(&header);
    LONG answer = exports_.documentPropertySheets(&info, 0);
    if (initInfo != nullptr)
        *initInfo = info;
    // Runs after INIT and before the sheet, so a test can overwrite what INIT left behind.
    if (afterInit)
        afterInit();
    if (!host.pages.empty()) {
        user_.WhenDialogWaits(act);
        PROPSHEETHEADERW sheet{};
        sheet.dwSize = sizeof sheet;
        sheet.pszCaption = queueName_.c_str();
        sheet.nPages = static_cast<UINT>(host.pages.size());
        sheet.phpage = host.pages.data();
        PropertySheetW(&sheet);
    }
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    // DESTROY runs whether or not INIT added a page; its answer is dropped and INIT's is returned.
    exports_.documentPropertySheets(&info, TRUE);
    return answer;
}

HWND FaxSheetTest::Item(HWND sheet, int id) {
    HWND page = platform::TestUser::CurrentPage(sheet);
    // The page's controls live in a dialog that is the page's first child, so GetDlgItem on the
    // page itself would miss them.
    return GetDlgItem(GetWindow(page, GW_CHILD), id);
}

std::vector<platform::ShellRequest> FaxSheetTest::Requests() { return platform::ShellRequests(); }

} // namespace faxprops_plugin_test
