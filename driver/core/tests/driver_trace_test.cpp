// The trace switch (marker file in the "faxtrace" folder) and the line format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/debug_log.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"
#include "trace/driver_trace.h"

namespace fs = std::filesystem;

namespace {

class DriverTraceTest : public testing::Test {
protected:
    void TearDown() override { DrvTraceSetupFromValue(std::nullopt); }

    fs::path MakeMarker(const std::u16string& folder) {
        fs::path dir = machine.host(folder);
        fs::create_directories(dir);
        fs::path marker = dir / kTraceMarkerName;
        std::ofstream(marker).close();
        return marker;
    }

    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    platform_testing::TempMachine machine;
};

} // namespace

TEST_F(DriverTraceTest, MarkerPathFromValue) {
    EXPECT_EQ(TraceMarkerPath(u"C:\\Logs"), "C:\\Logs\\qvFaxLog.mark");
    EXPECT_EQ(TraceMarkerPath(u"C:\\Logs\\"), "C:\\Logs\\qvFaxLog.mark");
    EXPECT_EQ(TraceMarkerPath(u"C:/Logs/"), "C:/Logs/qvFaxLog.mark");
    EXPECT_EQ(TraceMarkerPath(u""), "\\qvFaxLog.mark");
    // A path that would not fit the 260-character buffer switches nothing on.
    EXPECT_EQ(TraceMarkerPath(std::u16string(250, u'a')), "");
}

TEST_F(DriverTraceTest, SwitchTable) {
    fs::path marker = MakeMarker(u"C:\\Trace");
    struct Case {
        std::optional<std::u16string> value;
        bool on;
    } cases[] = {
        {u"C:\\Trace", true},
        {u"C:\\Trace\\", true},
        {u"c:\\trace/", true},
        {u"C:\\Elsewhere", false},
        {u"", false},
        {std::nullopt, false},
    };
    for (const Case& c : cases) {
        DrvTraceSetupFromValue(c.value);
        EXPECT_EQ(DrvTraceEnabled(), c.on) << (c.value ? "value given" : "no value");
    }
    fs::remove(marker);
    DrvTraceSetupFromValue(u"C:\\Trace");
    EXPECT_FALSE(DrvTraceEnabled());
}

TEST_F(DriverTraceTest, LinesAppendedToTheMarkerFile) {
    fs::path marker = MakeMarker(u"C:\\Trace");
    DrvTraceSetupFromValue(u"C:\\Trace");
    ASSERT_TRUE(DrvTraceEnabled());
    DrvTrace(0, "-> %s", "DrvEnablePDEV");
    DrvTrace(3, "   <Size> EntireSurfacePixel:[%d,%d]", 1654, 2340);
    DrvTrace(5, "! %s", "FillDevInfo : FillDevInfo fail. ");
    const std::string lines = "[FaxRender===]-> DrvEnablePDEV\n"
                              "[FaxRender===]   <Size> EntireSurfacePixel:[1654,2340]\n"
                              "[FaxRender===]! FillDevInfo : FillDevInfo fail. \n";
    EXPECT_EQ(Read(marker), lines);
    // The debugger sees the same lines.
    EXPECT_NE(platform::ReadDebugLog().find(lines), std::string::npos) << platform::ReadDebugLog();
}

TEST_F(DriverTraceTest, LongMessageIsCutAndLosesItsLineFeed) {
    EXPECT_EQ(TraceLine("x"), "[FaxRender===]x\n");
    std::string longMessage(1000, 'm');
    std::string line = TraceLine(longMessage.c_str());
    EXPECT_EQ(line.size(), kTraceLineSize - 1);
    EXPECT_EQ(line.back(), 'm');
    std::string exact(kTraceLineSize - 1 - 15, 'e'); // fits with its line feed
    EXPECT_EQ(TraceLine(exact.c_str()).back(), '\n');
}

TEST_F(DriverTraceTest, NothingWrittenWhileOff) {
    fs::path dir = machine.host(u"C:\\Trace");
    fs::create_directories(dir);
    DrvTraceSetupFromValue(u"C:\\Trace");
    ASSERT_FALSE(DrvTraceEnabled());
    DrvTrace(0, "-> %s", "DrvStartDoc");
    const char page[4] = {1, 2, 3, 4};
    DrvTraceDumpPage(page, sizeof page);
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(DriverTraceTest, PageDumpsGoBesideTheMarker) {
    MakeMarker(u"C:\\Trace\\Deep");
    DrvTraceSetupFromValue(u"C:\\Trace\\Deep");
    ASSERT_TRUE(DrvTraceEnabled());
    const char a[3] = {'a', 'b', 'c'};
    DrvTraceDumpPage(a, sizeof a);
    DrvTraceDumpPage(a, 0);
    DrvTraceDumpPage(a, 2);
    int found = 0;
    for (const auto& entry : fs::directory_iterator(machine.host(u"C:\\Trace\\Deep"))) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("page")) {
            ++found;
            EXPECT_TRUE(Read(entry.path()) == "abc" || Read(entry.path()) == "ab") << name;
        }
    }
    EXPECT_EQ(found, 2);
    EXPECT_FALSE(fs::exists(machine.host(u"C:\\Tmp")));
}

// A read-only marker switches the trace on, as for the plug-in, but keeps
// its bytes; the debugger still gets the lines.
TEST_F(DriverTraceTest, ReadOnlyMarkerIsNotWritten) {
    fs::path marker = MakeMarker(u"C:\\Trace");
    ASSERT_TRUE(SetFileAttributesW(u"C:\\Trace\\qvFaxLog.mark", FILE_ATTRIBUTE_READONLY));
    DrvTraceSetupFromValue(u"C:\\Trace");
    ASSERT_TRUE(DrvTraceEnabled());
    DrvTrace(0, "-> %s", "DrvStartDoc");
    EXPECT_EQ(Read(marker), "");
    EXPECT_NE(platform::ReadDebugLog().find("[FaxRender===]-> DrvStartDoc\n"), std::string::npos);
}

// The dumps of this thread go when asked; another thread's stay.
TEST_F(DriverTraceTest, DumpsOfTheThreadAreRemoved) {
    MakeMarker(u"C:\\Trace");
    DrvTraceSetupFromValue(u"C:\\Trace");
    const char a[2] = {'a', 'b'};
    std::thread([&] { DrvTraceDumpPage(a, sizeof a); }).join();
    DrvTraceDumpPage(a, sizeof a);
    DrvTraceDumpPage(a, sizeof a);
    auto dumps = [&] {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(machine.host(u"C:\\Trace")))
            n += entry.path().extension() == ".raw" ? 1 : 0;
        return n;
    };
    EXPECT_EQ(dumps(), 3);
    DrvTraceRemoveDumps();
    EXPECT_EQ(dumps(), 1);
}

TEST_F(DriverTraceTest, SwitchReadFromTheRegistry) {
    MakeMarker(u"C:\\Trace");
    DrvTraceSetup();
    EXPECT_FALSE(DrvTraceEnabled()); // no key
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quenlo", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    DrvTraceSetup();
    EXPECT_FALSE(DrvTraceEnabled()); // no value
    // Stored without its terminator, as some writers do.
    const char16_t folder[] = u"C:\\Trace";
    ASSERT_EQ(RegSetValueExW(key, u"faxtrace", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder), 8 * 2),
              ERROR_SUCCESS);
    DrvTraceSetup();
    EXPECT_TRUE(DrvTraceEnabled());
    EXPECT_EQ(DrvTraceMarkerFile(), "C:\\Trace\\qvFaxLog.mark");
    // A value longer than the 520 bytes read is not taken.
    std::u16string tooLong(300, u'a');
    ASSERT_EQ(RegSetValueExW(key, u"faxtrace", 0, REG_SZ, reinterpret_cast<const BYTE*>(tooLong.c_str()),
                             static_cast<DWORD>((tooLong.size() + 1) * 2)),
              ERROR_SUCCESS);
    DrvTraceSetup();
    EXPECT_FALSE(DrvTraceEnabled());
    RegCloseKey(key);
}
