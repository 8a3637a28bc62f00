// A monitor of the package: a library whose Xcv calls the spooler forwards.
#include "platform/bytes.h"
#include "platform/libraries.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/xcv.h"
#include "spooler_test_support.h"

using namespace spooler_test;

namespace {

const std::u16string kMonitor = u"ZE-RUV Test Port";
const std::u16string kSystem32 = u"C:\\Windows\\System32\\";

void PlaceLibrary(const char* built, const std::u16string& dll) {
    auto target = platform::HostPath(kSystem32 + dll);
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(platform_testing::BuildBinDir() / built, target,
                               std::filesystem::copy_options::overwrite_existing);
}

BOOL AddMonitor(const std::u16string& name, const std::u16string& dll) {
    std::u16string n = name, d = dll;
    MONITOR_INFO_2W info{n.data(), nullptr, d.data()};
    return AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
}

class SpoolerPackageMonitor : public ::testing::Test {
  protected:
    void SetUp() override {
        PlaceLibrary("spooler_test_monitor.so", u"ZeTestMon.dll");
        ASSERT_TRUE(AddMonitor(kMonitor, u"ZeTestMon.dll"));
        // The test's own reference to the library the spooler loads, to read its record.
        module_ = LoadLibraryW((kSystem32 + u"ZeTestMon.dll").c_str());
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override { FreeLibrary(module_); }

    std::string Log() {
        auto log = reinterpret_cast<const char* (*)()>(
            reinterpret_cast<void (*)()>(GetProcAddress(module_, "TestMonitorLog")));
        return log ? log() : "<no log>";
    }
    static HANDLE Open(const std::u16string& name, ACCESS_MASK access = SERVER_ACCESS_ADMINISTER) {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        HANDLE h = nullptr;
        return OpenPrinterW(name.c_str(), &h, &defaults) ? h : nullptr;
    }
    // Sends a port name as the monitor's input; returns the status.
    static DWORD PortCommand(HANDLE h, const char16_t* command, const std::u16string& port) {
        std::vector<BYTE> input;
        platform::ByteWriter w(input);
        w.u16string(port);
        w.u16le(0);
        DWORD needed = 0, status = 0xdeadbeef;
        EXPECT_TRUE(XcvDataW(h, command, input.data(), static_cast<DWORD>(input.size()), nullptr, 0, &needed,
                             &status));
        return status;
    }
    static std::vector<std::pair<std::u16string, std::u16string>> Ports() {
        std::vector<std::pair<std::u16string, std::u16string>> out;
        DWORD needed = 0, count = 0;
        EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count);
        std::vector<BYTE> buffer(needed);
        if (EnumPortsW(nullptr, 2, buffer.data(), needed, &needed, &count))
            for (DWORD i = 0; i < count; ++i)
                out.emplace_back(As<PORT_INFO_2W>(buffer, i).pPortName,
                                 As<PORT_INFO_2W>(buffer, i).pMonitorName);
        return out;
    }
    platform_testing::TempMachine machine_;
    HMODULE module_ = nullptr;
};

} // namespace

TEST_F(SpoolerPackageMonitor, XcvCallsReachTheLibraryAndItsPortsAreListed) {
    HANDLE monitor = Open(u",XcvMonitor " + kMonitor);
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(PortCommand(monitor, u"AddPort", u"ZETEST1"), static_cast<DWORD>(ERROR_SUCCESS));
    auto ports = Ports();
    EXPECT_NE(std::find(ports.begin(), ports.end(), std::make_pair(std::u16string(u"ZETEST1"), kMonitor)),
              ports.end());

    HANDLE port = Open(u",XcvPort ZETEST1");
    ASSERT_NE(port, nullptr);
    DWORD needed = 0, status = 0;
    std::vector<BYTE> out(16, 0xEE);
    ASSERT_TRUE(XcvDataW(port, u"GetConfigInfo", nullptr, 0, out.data(), 15, &needed, &status));
    EXPECT_EQ(status, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(needed, 16u);
    ASSERT_TRUE(XcvDataW(port, u"GetConfigInfo", nullptr, 0, out.data(), 16, &needed, &status));
    EXPECT_EQ(status, static_cast<DWORD>(ERROR_SUCCESS));
    platform::ByteReader name(out.data(), out.size());
    EXPECT_EQ(name.u16string(8), std::u16string(u"ZETEST1\0", 8));
    ASSERT_TRUE(XcvDataW(monitor, u"Unknown", nullptr, 0, nullptr, 0, &needed, &status));
    EXPECT_EQ(status, static_cast<DWORD>(ERROR_NOT_SUPPORTED)) << "the monitor's own answer";
    ASSERT_TRUE(ClosePrinter(port));
    ASSERT_TRUE(ClosePrinter(monitor));

    // Each handle opened one Xcv handle of the library, with its object and
    // access, and closed it with the spooler's handle.
    EXPECT_EQ(Log(), "XcvOpenPort object= access=1\n"
                     "XcvDataPort object= command=AddPort in=16 out=0\n"
                     "XcvOpenPort object=ZETEST1 access=1\n"
                     "XcvDataPort object=ZETEST1 command=GetConfigInfo in=0 out=15\n"
                     "XcvDataPort object=ZETEST1 command=GetConfigInfo in=0 out=16\n"
                     "XcvDataPort object= command=Unknown in=0 out=0\n"
                     "XcvClosePort object=ZETEST1\n"
                     "XcvClosePort object=\n");
}

TEST_F(SpoolerPackageMonitor, DeleteMonitorIsRefusedWhileAPortOfItIsInUse) {
    HANDLE monitor = Open(u",XcvMonitor " + kMonitor);
    ASSERT_NE(monitor, nullptr);
    ASSERT_EQ(PortCommand(monitor, u"AddPort", u"ZETEST2"), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(AddDriver(u"ZE-RUV Printer"));
    HANDLE queue = AddQueue(u"Office", u"ZE-RUV Printer", u"ZETEST2");
    ASSERT_NE(queue, nullptr) << GetLastError();
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(DeleteMonitorW(nullptr, nullptr, kMonitor.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_MONITOR_IN_USE));
    HKEY kept = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            (u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\" + kMonitor).c_str(), 0,
                            KEY_READ, &kept),
              ERROR_SUCCESS);
    RegCloseKey(kept);

    ASSERT_TRUE(DeletePrinter(queue));
    ClosePrinter(queue);
    EXPECT_EQ(PortCommand(monitor, u"DeletePort", u"ZETEST2"), static_cast<DWORD>(ERROR_SUCCESS));
    ClosePrinter(monitor);
    EXPECT_TRUE(DeleteMonitorW(nullptr, nullptr, kMonitor.c_str()));
    EXPECT_EQ(Open(u",XcvMonitor " + kMonitor), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

TEST_F(SpoolerPackageMonitor, UnusableLibrariesAndMissingRightsAreRefused) {
    // A library without the Xcv exports, and one that is gone.
    PlaceLibrary("spooler_test_plugin.so", u"NoXcv.dll");
    ASSERT_TRUE(AddMonitor(u"No Xcv", u"NoXcv.dll"));
    PlaceLibrary("spooler_test_monitor.so", u"Gone.dll");
    ASSERT_TRUE(AddMonitor(u"Gone", u"Gone.dll"));
    std::filesystem::remove(platform::HostPath(kSystem32 + u"Gone.dll"));
    const std::pair<const char16_t*, DWORD> cases[] = {
        {u",XcvMonitor No Xcv", 3015u}, // ERROR_INVALID_PRINT_MONITOR
        {u",XcvMonitor Gone", ERROR_MOD_NOT_FOUND}};
    for (auto [name, error] : cases) {
        SCOPED_TRACE(platform::ToUtf8(name));
        HANDLE h = reinterpret_cast<HANDLE>(1);
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(OpenPrinterW(name, &h, nullptr));
        EXPECT_EQ(GetLastError(), error);
        EXPECT_EQ(h, nullptr);
    }

    // Without administer rights the spooler answers and the monitor is not asked.
    HANDLE user = Open(u",XcvMonitor " + kMonitor, SERVER_ACCESS_ENUMERATE);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(PortCommand(user, u"AddPort", u"ZETEST3"), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ClosePrinter(user);
    EXPECT_EQ(Log().find("XcvDataPort"), std::string::npos) << Log();
    EXPECT_EQ(Ports().size(), 3u);
}

// The spooler keeps the monitors it loads; when the process moves to
// another machine, that machine's spooler is gone and so are its monitor
// libraries: none of them piles up in the process.
TEST(SpoolerLibraries, AMachinesMonitorLibrariesAreFreedWhenTheProcessMovesToAnother) {
    std::filesystem::path library;
    {
        platform_testing::TempMachine machine;
        PlaceLibrary("spooler_test_monitor.so", u"ZeTestMon.dll");
        ASSERT_TRUE(AddMonitor(kMonitor, u"ZeTestMon.dll"));
        library = platform::HostPath(kSystem32 + u"ZeTestMon.dll");
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
        HANDLE monitor = nullptr;
        ASSERT_TRUE(OpenPrinterW((u",XcvMonitor " + kMonitor).c_str(), &monitor, &defaults));
        ASSERT_TRUE(ClosePrinter(monitor));
        ASSERT_TRUE(LibraryMapped(library));
    }
    platform_testing::TempMachine next;
    EXPECT_FALSE(LibraryMapped(library));
}
