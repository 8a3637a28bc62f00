/*
 * Tests the machine checks that pick the installer's paths and behaviour. They cover the UI
 * language name, the OS code and style segment, administrator status, the native processor, the
 * installed language, USB-only models, driver packages beside the installer, the update-tool
 * version write and whether a local queue uses the model's driver. Most tests change
 * platform::MachineSettings, the registry, files or the spooler. Tests needing editions or
 * failures the machine does not model create a FakeSystemCalls, and its fields then decide what
 * the checks read. Checks driven by the configuration load their own small document with LoadText
 * first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine_test_support.h"
#include "fake_system_calls.h"
#include "platform/debug_log.h"
#include "platform/machine_settings.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform_testing/spooler_fixture.h"
#include "setup_engine/system_checks.h"

using namespace engine_test;

namespace {

// Several sublanguages share one name: 0x0C0A and 0x500A both give Spanish. IDs outside the mapped
// languages, such as 0x0413 and 0x0000, fall back to English.
TEST(LanguageNames, ByInterfaceLanguage) {
    const struct {
        LANGID id;
        const char16_t* name;
    } cases[] = {
        {0x040A, u"English"}, // Spanish, traditional sort
        {0x0C0A, u"Spanish"},   {0x500A, u"Spanish"},   {0x1004, u"Traditional_Chinese"},
        {0x0804, u"Simplified_Chinese"}, {0x0C04, u"Traditional_Chinese"}, {0x4001, u"Arabic"},
        {0x0401, u"Arabic"},    {0x180C, u"French"},    {0x1407, u"German"},    {0x0810, u"Italian"},
        {0x0411, u"Japanese"},  {0x0419, u"Russian"},   {0x0814, u"Norwegian"}, {0x081D, u"Swedish"},
        {0x040D, u"Hebrew"},    {0x041F, u"Turkish"},   {0x0415, u"Polish"},    {0x0816, u"Portuguese"},
        {0x0409, u"English"},   {0x4809, u"English"},   {0x0000, u"English"},   {0x0413, u"English"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageNameOf(c.id), c.name) << std::hex << c.id;
}

// GetUILanguageName follows the userLanguage setting, so 0x1004 gives the same name as in the
// table above.
TEST_F(EngineTest, UILanguageNameFollowsTheUsersLanguage) {
    platform::MachineSettings settings = platform::GetMachineSettings();
    settings.userLanguage = 0x1004;
    ASSERT_TRUE(platform::SetMachineSettings(settings));
    WCHAR name[128] = {};
    GetUILanguageName(name);
    EXPECT_EQ(Utf8(name), "Traditional_Chinese");
}

// The code depends on both version and server flag: 6.1 gives 11 on a workstation and 13 on a
// server.
TEST_F(EngineTest, SystemCodeOfTheMachine) {
    const struct {
        DWORD major, minor;
        bool server;
        DWORD code;
    } cases[] = {{5, 1, false, 7}, {6, 1, false, 11}, {6, 1, true, 13}, {10, 0, false, 19}, {10, 0, true, 20}};
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(SetMachineVersion(c.major, c.minor, c.server));
        // Pre-set to 99, so the test sees the code overwritten. A return of 0 means the version
        // was read.
        DWORD code = 99;
        EXPECT_EQ(GetOsVersionCode(code), 0);
        EXPECT_EQ(code, c.code) << c.major << "." << c.minor;
    }
}

// The whole table, with the editions and failures the machine does not play.
TEST_F(EngineTest, SystemCodes) {
    // From here on the version comes from the calls object, which can play editions and the R2
    // flag.
    FakeSystemCalls calls;
    const struct {
        DWORD platformId, major, minor;
        bool extended;
        BYTE product;
        bool r2;
        DWORD code;
        const char16_t* style;
    } cases[] = {
        {2, 5, 1, true, VER_NT_WORKSTATION, false, 7, u"/XPSTYLE"},
        {2, 5, 2, false, 0, false, 8, u"/XPSTYLE"},
        {2, 5, 2, true, VER_NT_WORKSTATION, true, 14, u"/XPSTYLE"},
        {2, 5, 2, true, VER_NT_SERVER, true, 12, u"/XPSTYLE"},
        {2, 5, 2, true, VER_NT_SERVER, false, 8, u"/XPSTYLE"},
        {2, 6, 0, false, 0, false, 0, u"/W7STYLE"},
        {2, 6, 0, true, VER_NT_WORKSTATION, false, 9, u"/W7STYLE"},
        {2, 6, 0, true, VER_NT_DOMAIN_CONTROLLER, false, 10, u"/W7STYLE"},
        {2, 6, 1, true, VER_NT_WORKSTATION, false, 11, u"/W7STYLE"},
        {2, 6, 1, true, VER_NT_SERVER, false, 13, u"/W7STYLE"},
        {2, 6, 2, true, VER_NT_WORKSTATION, false, 15, u"/W7STYLE"},
        {2, 6, 2, true, VER_NT_SERVER, false, 16, u"/W7STYLE"},
        {2, 6, 3, true, VER_NT_WORKSTATION, false, 17, u"/W7STYLE"},
        {2, 6, 3, true, VER_NT_SERVER, false, 18, u"/W7STYLE"},
        {2, 10, 0, true, VER_NT_WORKSTATION, false, 19, u"/W7STYLE"},
        {2, 10, 0, true, VER_NT_SERVER, false, 20, u"/W7STYLE"},
        {2, 6, 4, true, VER_NT_WORKSTATION, false, 0, u"/W7STYLE"},
        {1, 4, 90, true, 0, false, 0, u"/W7STYLE"},
        {0xFFFFFFFF, 0xFFFFFFFF, 0, true, 0, false, 0, u"/W7STYLE"},
    };
    // Without extended info, 5.2 still gives 8 but 6.0 gives 0. On 5.2 the R2 flag changes the
    // code to 14 on a workstation and 12 on a server. Versions outside the table, such as 6.4 or
    // platform 1, give 0. Only major version 5 gets /XPSTYLE.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " product " << int(c.product));
        calls.version = {c.extended, c.platformId, c.major, c.minor, c.product};
        calls.serverR2 = c.r2;
        DWORD code = 99;
        EXPECT_EQ(GetOsVersionCode(code), 0);
        EXPECT_EQ(code, c.code);
        // Each check must end the log with one summary line, for example "GetOsVersionCode: code
        // 11, platform 2, version 6.1" for a 6.1 workstation.
        const std::string log = platform::ReadDebugLog(),
                          line = "GetOsVersionCode: code " + std::to_string(c.code) + ", platform " +
                                 std::to_string(c.platformId) + ", version " + std::to_string(c.major) + "." +
                                 std::to_string(c.minor) + "\n";
        EXPECT_TRUE(log.ends_with(line)) << log;
        EXPECT_EQ(GetOsStyleSegment(), c.style);
    }
    // An unreadable version returns 2, zeroes the code and logs its own line.
    calls.versionReadable = false;
    DWORD code = 99;
    EXPECT_EQ(GetOsVersionCode(code), 2);
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(platform::ReadDebugLog().ends_with("GetOsVersionCode: the version cannot be read\n"));
}

TEST_F(EngineTest, AdministratorsOfTheMachinesToken) {
    const struct {
        bool admin, elevated;
        int result;
    } cases[] = {{true, true, 1}, {true, false, 0}, {false, false, 0}}; // not elevated: deny only
    // A user counts as admin only when both the admin and elevated settings are set.
    for (const auto& c : cases) {
        platform::MachineSettings settings = platform::GetMachineSettings();
        settings.userIsAdmin = c.admin;
        settings.elevated = c.elevated;
        ASSERT_TRUE(platform::SetMachineSettings(settings));
        EXPECT_EQ(IsUserAdmin(), c.result) << c.admin << c.elevated;
    }
}

// Only a group whose SID is exactly S-1-5-32-544, and which is enabled, counts. Deny-only
// outweighs the enabled flag, and a near match such as S-1-5-32-5440 is rejected.
TEST_F(EngineTest, AdministratorsMembershipMustBeEnabledAndNotDenyOnly) {
    FakeSystemCalls calls;
    const struct {
        const char* name;
        std::vector<TokenGroup> groups;
        int admin;
    } cases[] = {
        {"enabled", {{u"S-1-1-0", SE_GROUP_ENABLED}, {u"S-1-5-32-544", SE_GROUP_ENABLED | SE_GROUP_MANDATORY}}, 1},
        {"deny only", {{u"S-1-5-32-544", SE_GROUP_USE_FOR_DENY_ONLY}}, 0},
        {"deny only, flagged enabled", {{u"S-1-5-32-544", SE_GROUP_USE_FOR_DENY_ONLY | SE_GROUP_ENABLED}}, 0},
        {"disabled", {{u"S-1-5-32-544", SE_GROUP_MANDATORY}}, 0},
        {"users only", {{u"S-1-5-32-545", SE_GROUP_ENABLED}}, 0},
        {"similar SID", {{u"S-1-5-32-5440", SE_GROUP_ENABLED}}, 0},
    };
    for (const auto& c : cases) {
        calls.groups = c.groups;
        EXPECT_EQ(IsUserAdmin(), c.admin) << c.name;
    }
    // A valid group list is restored, so only the unreadable token can cause the 0.
    calls.groups = cases[0].groups;
    calls.tokenReadable = false;
    EXPECT_EQ(IsUserAdmin(), 0);
}

TEST_F(EngineTest, NativeProcessor) {
    // Checked first through machine settings, then through the calls object. AMD64 and IA64 both
    // count as 64-bit, Intel does not, and without native system info the answer is 0.
    for (bool x64 : {true, false}) {
        platform::MachineSettings settings = platform::GetMachineSettings();
        settings.x64 = x64;
        ASSERT_TRUE(platform::SetMachineSettings(settings));
        EXPECT_EQ(IsNativeX64(), x64 ? 1 : 0);
    }
    FakeSystemCalls calls;
    for (auto [architecture, x64] : {std::pair{PROCESSOR_ARCHITECTURE_AMD64, 1}, {PROCESSOR_ARCHITECTURE_IA64, 1},
                                     {PROCESSOR_ARCHITECTURE_INTEL, 0}}) {
        calls.architecture = static_cast<WORD>(architecture);
        EXPECT_EQ(IsNativeX64(), x64) << architecture;
    }
    calls.hasNativeSystemInfo = false;
    EXPECT_EQ(IsNativeX64(), 0);
}

// Creates HKLM\Software\<model> and, when the language is non-empty, writes Language as REG_SZ of
// size() * 2 bytes.
void WriteLanguage(const std::u16string& model, const std::u16string& language) {
    HKEY key = nullptr;
    // ASSERT_EQ in a void helper returns only from the helper, so the calling test goes on.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (u"Software\\" + model).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (!language.empty()) // stored without a terminator, as the installer writes it
        RegSetValueExW(key, u"Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(language.data()),
                       static_cast<DWORD>(language.size() * 2));
    RegCloseKey(key);
}

TEST_F(EngineTest, InstalledLanguageComesFromTheFirstModelKeyThatExists) {
    LoadText("<SERTUP_INFO><PriName><PriModel ID='a'>Model A</PriModel><PriModel ID='b'>Model B</PriModel>"
             "</PriName></SERTUP_INFO>");
    WCHAR language[128] = u"before";
    // Models are tried in document order by their text. With no key for either model the result is
    // 3, and the buffer is left as it was.
    EXPECT_EQ(ReadInstalledLanguage(language), 3);
    EXPECT_EQ(Utf8(language), "before");

    WriteLanguage(u"Model B", u"Russian");
    // Only Model B has a key, so its Language is copied and the result is 0.
    EXPECT_EQ(ReadInstalledLanguage(language), 0);
    EXPECT_EQ(Utf8(language), "Russian");

    // The first key ends the search, with or without a value.
    WriteLanguage(u"Model A", u"");
    WCHAR unchanged[128] = u"before";
    // Model A now has a key but no Language value. The result is still 0, the buffer is unchanged
    // and Model B is never read.
    EXPECT_EQ(ReadInstalledLanguage(unchanged), 0);
    EXPECT_EQ(Utf8(unchanged), "before");
}

// The name must match exactly, including case, and the type must be exactly "1", so "1 " fails.
// Any matching entry counts: Twice has "0" first and "1" later and still gives 1.
TEST(ModelTypes, UsbOnlyWhenAnEntryOfThatNameHasType1) {
    auto entry = [](const char16_t* type, const char16_t* name) {
        // Zero-initialised because the copies leave out the terminators, so the strings end with
        // the zeroed fields.
        ModelEntry e{};
        std::char_traits<char16_t>::copy(e.type, type, std::char_traits<char16_t>::length(type));
        std::char_traits<char16_t>::copy(e.name, name, std::char_traits<char16_t>::length(name));
        return e;
    };
    const std::vector<ModelEntry> models = {entry(u"0", u"Twice"), entry(u"2", u"Net"), entry(u"1", u"Twice"),
                                            entry(u"1 ", u"Blank"), entry(u"1", u"Exact")};
    EXPECT_EQ(IsUsbOnlyModel(u"Twice", models), 1);
    EXPECT_EQ(IsUsbOnlyModel(u"Net", models), 0);
    EXPECT_EQ(IsUsbOnlyModel(u"Blank", models), 0);
    EXPECT_EQ(IsUsbOnlyModel(u"exact", models), 0);
    EXPECT_EQ(IsUsbOnlyModel(u"Missing", models), 0);
}

// Package paths are taken relative to InstallerFolder. A scanner ID with an empty or missing
// InfPath counts as present, so only a configured path can report 0.
TEST_F(EngineTest, DriverPackagesBesideTheInstaller) {
    LoadText("<SERTUP_INFO><INF><Infinpackage ID='PRINTER'>Driver\\printer.inf</Infinpackage></INF>"
             "<SCINF><InfPath ID='MF'>Scanner\\scan.inf</InfPath><InfPath ID='Plain'></InfPath></SCINF>"
             "</SERTUP_INFO>");
    EXPECT_EQ(IsPrinterInfPresent(), 0);
    EXPECT_EQ(IsScannerInfPresent(u"MF"), 0);
    EXPECT_EQ(IsScannerInfPresent(u"Plain"), 1);  // configured empty
    EXPECT_EQ(IsScannerInfPresent(u"Other"), 1);  // not configured
    PutFile(InstallerFolder() + u"Driver\\printer.inf");
    PutFile(InstallerFolder() + u"Scanner\\scan.inf");
    EXPECT_EQ(IsPrinterInfPresent(), 1);
    EXPECT_EQ(IsScannerInfPresent(u"MF"), 1);

    // The shipped configuration names the processor's folder by its marker.
    LoadText("<SERTUP_INFO><SCINF><InfPath ID='MF'>Scanner\\%Systembit%\\scan.inf</InfPath></SCINF></SERTUP_INFO>");
    EXPECT_EQ(IsScannerInfPresent(u"MF"), 0);
    // The %Systembit% marker resolved to x64 on this machine.
    PutFile(InstallerFolder() + u"Scanner\\x64\\scan.inf");
    EXPECT_EQ(IsScannerInfPresent(u"MF"), 1);

    // An empty printer INF name is no package, although it names the
    // installer folder, which exists.
    LoadText("<SERTUP_INFO><INF><Infinpackage ID='PRINTER'></Infinpackage></INF></SERTUP_INFO>");
    EXPECT_EQ(IsPrinterInfPresent(), 0);
}

// An empty DrvPackageVer returns 3 and creates no key at all.
TEST_F(EngineTest, UpdateToolVersion) {
    LoadText("<SERTUP_INFO><manufacturer><DrvPackageVer></DrvPackageVer></manufacturer></SERTUP_INFO>");
    EXPECT_EQ(WriteUpdateToolVersion(u"Model"), 3);
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\UpdateKeeper", 0, KEY_READ, &key), ERROR_SUCCESS);

    LoadText("<SERTUP_INFO><manufacturer><DrvPackageVer>1.2.3</DrvPackageVer></manufacturer></SERTUP_INFO>");
    EXPECT_EQ(WriteUpdateToolVersion(u"Model"), 0);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\UpdateKeeper\\Model", 0, KEY_READ, &key), ERROR_SUCCESS);
    // Stored without a terminator, "1.2.3" is 5 UTF-16 units, which is 10 bytes.
    BYTE data[64] = {};
    DWORD size = sizeof data, type = 0;
    ASSERT_EQ(RegQueryValueExW(key, u"CurrentVersion", nullptr, &type, data, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, 10u); // five characters, no terminator
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(data), 5), u"1.2.3");
}

TEST_F(EngineTest, ModelDriverInUseByALocalQueue) {
    // The model's driver name is the Model_Info text. An installed driver of that name is not
    // enough, because the result is 1 only once a local queue uses it.
    LoadText("<SERTUP_INFO><MODEL><Model_Info type='0'>ZE-RUV Model</Model_Info></MODEL></SERTUP_INFO>");
    EXPECT_EQ(IsModelDriverInstalled(), 0);
    const std::u16string dir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\";
    for (const char16_t* file : {u"Render.dll", u"Render.dat", u"Props.dll"})
        PutFile(dir + file);
    for (const char16_t* driver : {u"Other Driver", u"ZE-RUV Model"})
        ASSERT_TRUE(platform_testing::AddLevel3Driver(driver, u"Windows x64", u"Render.dll", u"Render.dat",
                                                      u"Props.dll", {}));
    // Adds a level-2 queue on LPT1: with winprint. The strings are locals of the lambda, so the
    // pointers stay valid through the AddPrinterW call.
    auto addQueue = [](std::u16string name, std::u16string driver) {
        std::u16string port = u"LPT1:", processor = u"winprint";
        PRINTER_INFO_2W info{};
        info.pPrinterName = name.data();
        info.pDriverName = driver.data();
        info.pPortName = port.data();
        info.pPrintProcessor = processor.data();
        HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(printer, nullptr);
        ClosePrinter(printer);
    };
    addQueue(u"Other queue", u"Other Driver");
    EXPECT_EQ(IsModelDriverInstalled(), 0);
    addQueue(u"Office", u"ZE-RUV Model");
    EXPECT_EQ(IsModelDriverInstalled(), 1);
}

} // namespace
