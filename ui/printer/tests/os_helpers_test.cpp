// Operating-system helpers: file names, calling program, version class, OEM
// text, PRINTER_INFO_2, and texts by string id.
#include <gtest/gtest.h>

#include <string>

#include "fake_system.h"
#include "model/os_helpers.h"
#include "model/res_string.h"
#include "model/system_calls.h"
#include "platform/debug_log.h"
#include "platform/machine_settings.h"
#include "platform_testing/temp_machine.h"

TEST(OsHelpers, CutFileName) {
    struct Case {
        std::u16string path, cut;
    } cases[] = {
        {u"C:\\drivers\\3\\7306ui.dll", u"C:\\drivers\\3\\"},
        {u"/usr/lib/x.so", u"/usr/lib/"},
        {u"C:\\a/b\\c", u"C:\\a/b\\"},
        {u"nofolder.dll", u""},
        {u"", u""},
        {u"C:\\dir\\", u"C:\\dir\\"},
    };
    for (const Case& c : cases) {
        std::u16string buffer = c.path;
        CutFileName(buffer.data());
        EXPECT_EQ(std::u16string(buffer.c_str()), c.cut);
        EXPECT_EQ(CutFileName(c.path), c.cut);
    }
}

TEST(OsHelpers, CallingProgram) {
    platform_testing::TempMachine machine;
    FakeSystem system;
    EXPECT_TRUE(IsCallingProgram(u"winword.exe"));
    EXPECT_FALSE(IsCallingProgram(u"App\\WinWord.exe"));
    EXPECT_FALSE(IsCallingProgram(u"word.exe"));
    system.programPath = u"D:EXCEL.EXE";
    EXPECT_TRUE(IsCallingProgram(u"Excel.exe"));
    system.programPath = u"/opt/app/splwow64.exe";
    EXPECT_TRUE(IsCallingProgram(u"SPLWOW64.EXE"));
    EXPECT_FALSE(IsCallingProgram(nullptr));
}

TEST(OsHelpers, VersionClassAndOemText) {
    platform_testing::TempMachine machine;
    struct Case {
        DWORD major, minor;
        int cls;
    } cases[] = {{10, 0, 0}, {6, 0, 1}, {6, 1, 2}, {6, 3, 2}, {5, 1, 0}};
    for (const Case& c : cases) {
        platform::MachineSettings s = platform::GetMachineSettings();
        s.osMajor = c.major;
        s.osMinor = c.minor;
        ASSERT_TRUE(platform::SetMachineSettings(s));
        EXPECT_EQ(GetOsVersionClass(), c.cls) << c.major << "." << c.minor;
    }
    char out[8] = {};
    EXPECT_TRUE(WideToOem(out, sizeof out, u"352"));
    EXPECT_STREQ(out, "352");
    EXPECT_FALSE(WideToOem(out, 3, u"352")); // no room for the terminator
}

TEST(OsHelpers, PrinterInfo2) {
    platform_testing::TempMachine machine;
    FakeSystem system;
    HANDLE printer = reinterpret_cast<HANDLE>(0x20);
    EXPECT_TRUE(ReadPrinterInfo2(printer).empty());
    EXPECT_NE(platform::ReadDebugLog().find("Registry_GetHL fail, level:2, error code is 6\n"),
              std::string::npos);
    system.printerInfo2.assign(136, 0x5A);
    RecordBlock info = ReadPrinterInfo2(printer);
    EXPECT_EQ(std::vector<BYTE>(info.begin(), info.end()), system.printerInfo2);
}

TEST(OsHelpers, ResourceStrings) {
    platform_testing::TempMachine machine;
    FakeSystem system;
    WCHAR buffer[32];
    EXPECT_EQ(LoadResString(nullptr, 5005, buffer, 32), 16);
    EXPECT_EQ(std::u16string(buffer), u"id:5005 missing!");
    EXPECT_EQ(LoadResString(nullptr, 5005, buffer, 16), 0); // does not fit
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(LoadResText(nullptr, 146, 64), u"id:146 missing!");
}

// A text that is stored with the settings is never the "missing" marker:
// a library without it gives the English library's text, else nothing.
TEST(OsHelpers, StoredTextsNeverTheMissingMarker) {
    platform_testing::TempMachine machine;
    FakeSystem system;
    EXPECT_EQ(LoadStoredResText(nullptr, 5005, 64), u"");
    system.AddLibrary(u"7306de.dll", {{202, u"Standardeinstellungen"}});
    system.AddLibrary(u"7306enus.dll", {{5005, u"Untitled"}});
    const std::u16string folder = system.pluginPath.substr(0, system.pluginPath.rfind(u'\\') + 1);
    HMODULE german = SystemCalls().loadLibraryEx((folder + u"7306de.dll").c_str(), nullptr, 0);
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(LoadStoredResText(german, 202, 64), u"Standardeinstellungen");
    EXPECT_EQ(LoadStoredResText(german, 5005, 64), u"Untitled");
    EXPECT_EQ(LoadStoredResText(german, 146, 64), u"");
    EXPECT_EQ(LoadResText(german, 5005, 64), u"id:5005 missing!") << "shown texts keep the marker";
    SystemCalls().freeLibrary(german);
    EXPECT_EQ(system.loadedLibraries, 0);
}
