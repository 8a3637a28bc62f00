// The fax queue's property sheets as the tests open them: through the
// application's DocumentPropertiesW and PrinterProperties (the spooler's
// host), or through the exports with a host of the test's own that records
// every page the plug-in adds and every result it sets.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "faxprops_plugin_fixture.h"
#include "platform/property_sheets.h"
#include "platform/test_user.h"

namespace faxprops_plugin_test {

inline const std::u16string kConfigFile = fax_test::kProgramDir + u"\\FaxPropscfg.xml";
inline const std::u16string kHelpFile = fax_test::kProgramDir + u"\\7306faxenus.chm";
inline constexpr std::size_t kDevmodeBytes = 5064;

// What the test's host saw of the plug-in.
struct RecordingHost {
    bool refuse = false;
    std::vector<PROPSHEETPAGEW> added;
    std::vector<HPROPSHEETPAGE> pages;
    std::vector<LPARAM> results; // CPSFUNC_SET_RESULT values
};

class FaxSheetTest : public FaxPropsPluginTest {
protected:
    void SetUp() override;

    // The language code "enus" in the registry, and `fixture` ("enus",
    // "part") installed as the English library; none: no library at all.
    static void UseLanguageLibrary(const char* fixture);
    // The document sheet as an application opens it; `act` plays the user
    // on the sheet's frame window. The answer of DocumentPropertiesW.
    LONG OpenDocumentSheet(const std::function<void(HWND)>& act, DEVMODEW* out = nullptr, DEVMODEW* in = nullptr,
                           DWORD fMode = DM_PROMPT);
    bool OpenDeviceSheet(const std::function<void(HWND)>& act);

    // The export with the test's host: INIT, the pages shown to `act`
    // (when INIT added any), then DESTROY. INIT's answer.
    LONG RunDocumentSheet(RecordingHost& host, DOCUMENTPROPERTYHEADER& header, const std::function<void(HWND)>& act,
                          PROPSHEETUI_INFO* initInfo = nullptr,
                          const std::function<void()>& afterInit = {});

    // A control of the dialog inside the page shown.
    static HWND Item(HWND sheet, int id);
    // The HtmlHelp and shell requests made since the test began.
    static std::vector<platform::ShellRequest> Requests();

    platform::TestUser user_;
    std::u16string queueName_ = kQueue;
};

} // namespace faxprops_plugin_test
