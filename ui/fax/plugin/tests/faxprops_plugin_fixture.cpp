/*
 * Prepares a temporary machine for each fax plug-in test and loads the plug-in the way the spooler
 * would. SetUp changes the machine settings and turns on tracing. It then installs the driver
 * files and the queue from the build folder, loads FaxProps.dll from the program folder and looks
 * up its six entry points. Open keeps every printer handle it gets, and TearDown closes those
 * handles and frees the module. The companion helpers set how the recording program exits and read
 * back the command lines it logged.
 */
#include "faxprops_plugin_fixture.h"

#include <sstream>

#include "platform/libraries.h"
#include "platform/machine_settings.h"
#include "platform_testing/spooler_fixture.h"

namespace faxprops_plugin_test {

namespace {

// GetProcAddress gives null for a name the module does not export, so the matching exports_
// pointer stays null rather than failing the test here.
template <class F> void Find(HMODULE module, const char* name, F& out) {
    out = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

} // namespace

void FaxPropsPluginTest::SetUp() {
    auto settings = platform::GetMachineSettings();
    settings.country = 49; // an A4 country
    // A failed ASSERT only ends SetUp; gtest then skips the test body but still runs TearDown,
    // which copes with a null module_ and an empty opened_.
    ASSERT_TRUE(platform::SetMachineSettings(settings));
    // The trace switch on before the library starts its log.
    fax_test::PutFile(fax_test::kMarker);
    fax_test::SetHklmText(u"SOFTWARE\\Quenlo", u"faxtrace", fax_test::kTraceFolder);

    const auto bin = platform_testing::BuildBinDir();
    platform_testing::DriverAndQueue request;
    request.driverName = kQueue;
    request.driver = {bin / "FaxRender.so", u"FaxRender.dll"};
    request.data = {bin / "FaxRender.so", u"FaxRender.dat"};
    request.config = {bin / "FaxProps.so", u"FaxProps.dll"};
    // tiffLibrary_ is read only at this point, so a fixture that wants another TIFF build must
    // change it before SetUp runs.
    request.dependent = {{bin / tiffLibrary_, u"tiffLib.dll"}, {bin / "FaxPropscfg.xml", u"FaxPropscfg.xml"}};
    ASSERT_EQ(platform_testing::InstallDriverAndQueue(request, bin), static_cast<DWORD>(ERROR_SUCCESS));
    // The DLL is loaded from the program folder the installer copied it to, not from the build
    // folder, so the test exercises the installed file.
    module_ = LoadLibraryW((fax_test::kProgramDir + u"\\FaxProps.dll").c_str());
    ASSERT_NE(module_, nullptr);
    Find(module_, "DrvConvertDevMode", exports_.convertDevMode);
    Find(module_, "DrvDeviceCapabilities", exports_.deviceCapabilities);
    Find(module_, "DrvDevicePropertySheets", exports_.devicePropertySheets);
    Find(module_, "DrvDocumentEvent", exports_.documentEvent);
    Find(module_, "DrvDocumentPropertySheets", exports_.documentPropertySheets);
    Find(module_, "DrvPrinterEvent", exports_.printerEvent);
}

void FaxPropsPluginTest::TearDown() {
    for (HANDLE printer : opened_)
        ClosePrinter(printer);
    if (module_ != nullptr)
        FreeLibrary(module_);
}

// EXPECT rather than ASSERT: a failed open is recorded and the test goes on with a null handle,
// which is never added to opened_.
HANDLE FaxPropsPluginTest::Open(ACCESS_MASK access) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    EXPECT_TRUE(OpenPrinterW(kQueue.c_str(), &printer, &defaults));
    if (printer != nullptr)
        opened_.push_back(printer);
    return printer;
}

void FaxPropsPluginTest::InstallRecordingCompanions() {
    platform_testing::InstallProgram("fax_recording_companion", kContacts);
    platform_testing::InstallProgram("fax_recording_companion", kWatch);
}

std::vector<std::string> FaxPropsPluginTest::CompanionStarts() {
    // The recording program writes four lines per start: command line, user, session and show
    // state. Only the first line of each group is kept, and a trailing group with fewer than four
    // lines is dropped.
    std::istringstream in(fax_test::ReadFile(u"C:\\companion.txt"));
    std::vector<std::string> lines;
    std::string commandLine, user, session, show;
    while (std::getline(in, commandLine) && std::getline(in, user) && std::getline(in, session) &&
           std::getline(in, show))
        lines.push_back(commandLine);
    return lines;
}

} // namespace faxprops_plugin_test
