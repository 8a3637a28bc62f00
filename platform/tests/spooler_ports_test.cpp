/*
 * Tests ports of the spooler, reached through the standard TCP/IP monitor's Xcv interface and
 * through EnumPortsW. The fixture opens an administer-level Xcv handle to that monitor before each
 * test and closes it afterwards, and Xcv passes each command through that handle and hands back
 * the monitor's own status. The tests add, read back and delete port records. They check refusals
 * of malformed records, bad handles and ports still in use. They also check how queues resolve
 * port names, and that seeding a fresh machine from several threads at once yields one layout.
 */
#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/bytes.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/xcv.h"
#include "platform_testing/spooler_fixture.h"
#include "spooler_test_support.h"

using namespace spooler_test;

namespace {

// Fixture for the port tests; every Xcv command aimed at the monitor goes through monitor_, which
// is valid only between SetUp and TearDown.
class SpoolerPorts : public ::testing::Test {
  protected:
    // Administer access is requested because AddPort and DeletePort are refused without it, as the
    // access test further down shows; a failed open stops the test before any command runs.
    void SetUp() override {
        PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
        ASSERT_TRUE(OpenPrinterW(u",XcvMonitor Standard TCP/IP Port", &monitor_, &admin));
    }
    void TearDown() override { ClosePrinter(monitor_); }

    // Builds a raw TCP port record on port 9100 with SNMP community "public". The {}
    // initialisation zeroes every field, so each copied string is followed by zeros that serve as
    // its terminator, and the later memcmp against a returned record compares those zero bytes
    // too.
    static PORT_DATA_1 PortData(const std::u16string& name, const std::u16string& address) {
        PORT_DATA_1 data{};
        std::copy(name.begin(), name.end(), data.sztPortName);
        data.dwVersion = 1;
        data.dwProtocol = PROTOCOL_RAWTCP_TYPE;
        data.cbSize = sizeof data;
        std::copy(address.begin(), address.end(), data.sztHostAddress);
        std::copy(address.begin(), address.end(), data.sztIPAddress);
        const std::u16string community = u"public";
        std::copy(community.begin(), community.end(), data.sztSNMPCommunity);
        data.dwPortNumber = 9100;
        data.dwSNMPEnabled = 1;
        data.dwSNMPDevIndex = 1;
        return data;
    }
    // Returns the monitor's status rather than XcvDataW's result. The call itself is expected to
    // succeed even when the command fails, because failures such as ERROR_ALREADY_EXISTS travel in
    // the status.
    DWORD Xcv(HANDLE h, const char16_t* command, void* in, DWORD inSize, BYTE* out = nullptr,
              DWORD outSize = 0, DWORD* needed = nullptr) {
        // 0xdeadbeef marks a status that the call never wrote. n absorbs the needed size when the
        // caller does not ask for it.
        DWORD status = 0xdeadbeef, n = 0;
        EXPECT_TRUE(XcvDataW(h, command, static_cast<PBYTE>(in), inSize, out, outSize, needed ? needed : &n,
                             &status));
        return status;
    }
    // Declared before monitor_, so it is built before SetUp opens the monitor and destroyed only
    // after TearDown has closed it.
    platform_testing::TempMachine machine_;
    HANDLE monitor_ = nullptr;
};

// Lists each port as a (port name, monitor name) pair from level 2, returning an empty list if the
// second call fails.
std::vector<std::pair<std::u16string, std::u16string>> Ports() {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    DWORD needed = 0, count = 0;
    // The first call only learns the byte count; the buffer is then sized to it for the call that
    // fills it.
    EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (EnumPortsW(nullptr, 2, buffer.data(), needed, &needed, &count))
        for (DWORD i = 0; i < count; ++i)
            out.emplace_back(As<PORT_INFO_2W>(buffer, i).pPortName, As<PORT_INFO_2W>(buffer, i).pMonitorName);
    return out;
}

} // namespace

TEST_F(SpoolerPorts, AddPortThenGetConfigInfoRoundTripsThePortRecord) {
    PORT_DATA_1 add = PortData(u"IP_192.168.1.20", u"192.168.1.20");
    // A second add under the same port name must be refused with ERROR_ALREADY_EXISTS, leaving the
    // first record in place.
    ASSERT_EQ(Xcv(monitor_, u"AddPort", &add, sizeof add), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(Xcv(monitor_, u"AddPort", &add, sizeof add), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

    HANDLE port = nullptr;
    PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    // ",XcvPort <name>" opens the port itself, which is what GetConfigInfo is sent to.
    ASSERT_TRUE(OpenPrinterW(u",XcvPort IP_192.168.1.20", &port, &admin));
    CONFIG_INFO_DATA_1 request{};
    request.dwVersion = 1;
    // The 0xCC fill makes any byte the call leaves unwritten differ from the zeroed bytes of add,
    // so the memcmp below catches it.
    std::vector<BYTE> out(964, 0xCC);
    DWORD needed = 0;
    // One byte short (963) must fail with ERROR_INSUFFICIENT_BUFFER and report 964, which is also
    // the cbSize read back at offset 136.
    EXPECT_EQ(Xcv(port, u"GetConfigInfo", &request, sizeof request, out.data(), 963, &needed),
              static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(needed, 964u);
    ASSERT_EQ(Xcv(port, u"GetConfigInfo", &request, sizeof request, out.data(), 964, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    // Field by field at the record's offsets, not through the struct.
    platform::ByteReader host(out.data() + 144, 2 * 12), ip(out.data() + 378, 2 * 12),
        name(out.data(), 2 * 15);
    // Host address at byte 144 and IP address at byte 378, each 12 UTF-16 units (24 bytes); the
    // port name at byte 0 has 15 units.
    EXPECT_EQ(host.u16string(12), u"192.168.1.20");
    EXPECT_EQ(ip.u16string(12), u"192.168.1.20");
    EXPECT_EQ(name.u16string(15), u"IP_192.168.1.20");
    // The unit right after the 12-unit host address, at 144 + 24 = 168, must be its zero
    // terminator.
    EXPECT_EQ(platform::GetU16LE(out, 144 + 24), 0u);
    EXPECT_EQ(platform::GetU32LE(out, 128), 1u);   // version
    EXPECT_EQ(platform::GetU32LE(out, 132), 1u);   // raw protocol
    EXPECT_EQ(platform::GetU32LE(out, 136), 964u); // size
    // 952, 956 and 960 hold the port number 9100 and the two SNMP fields that PortData set to 1.
    EXPECT_EQ(platform::GetU32LE(out, 952), 9100u);
    EXPECT_EQ(platform::GetU32LE(out, 956), 1u);
    EXPECT_EQ(platform::GetU32LE(out, 960), 1u);
    PORT_DATA_1 back;
    // Copied into a PORT_DATA_1 so the whole record, reserved and unused bytes included, is
    // compared with what was added.
    std::memcpy(&back, out.data(), sizeof back);
    EXPECT_EQ(std::memcmp(&back, &add, sizeof back), 0) << "the record comes back as it was added";
    ClosePrinter(port);

    // The standard monitor's ports report its library as their monitor.
    auto ports = Ports();
    // A port added through the monitor must be listed with "TCPMON.DLL" as its monitor name.
    EXPECT_NE(std::find(ports.begin(), ports.end(),
                        std::make_pair(std::u16string(u"IP_192.168.1.20"), std::u16string(u"TCPMON.DLL"))),
              ports.end());
}

TEST_F(SpoolerPorts, DeletingAPortInUseIsRefused) {
    PORT_DATA_1 add = PortData(u"IP_10.0.0.5", u"10.0.0.5");
    ASSERT_EQ(Xcv(monitor_, u"AddPort", &add, sizeof add), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(AddDriver(u"ZE-RUV Printer"));
    HANDLE queue = AddQueue(u"Network", u"ZE-RUV Printer", u"IP_10.0.0.5");
    ASSERT_NE(queue, nullptr);
    DELETE_PORT_DATA_1 del{};
    std::u16string name = u"IP_10.0.0.5";
    std::copy(name.begin(), name.end(), del.psztPortName);
    del.dwVersion = 1;
    // While a queue uses the port, DeletePort answers ERROR_BUSY. Four ports means the machine's
    // other three plus this one, none removed.
    EXPECT_EQ(Xcv(monitor_, u"DeletePort", &del, sizeof del), static_cast<DWORD>(ERROR_BUSY));
    EXPECT_EQ(Ports().size(), 4u);
    ASSERT_TRUE(DeletePrinter(queue));
    ClosePrinter(queue);
    // Once the queue is deleted the port can go. A repeated delete then finds nothing and answers
    // ERROR_UNKNOWN_PORT.
    EXPECT_EQ(Xcv(monitor_, u"DeletePort", &del, sizeof del), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(Xcv(monitor_, u"DeletePort", &del, sizeof del), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
    EXPECT_EQ(Ports().size(), 3u);
}

TEST_F(SpoolerPorts, RecordsOfTheWrongSizeAndBadHandlesChangeNothing) {
    PORT_DATA_1 add = PortData(u"IP_1", u"1.2.3.4");
    // A record one byte shorter than PORT_DATA_1 is refused, as is a full-sized one with dwVersion
    // 2.
    EXPECT_EQ(Xcv(monitor_, u"AddPort", &add, sizeof add - 1), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    add.dwVersion = 2;
    EXPECT_EQ(Xcv(monitor_, u"AddPort", &add, sizeof add), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    add = PortData(u"IP_1", u"1.2.3.4");
    // Filling all units of the name leaves no terminator inside the record, which must be refused.
    std::fill(std::begin(add.sztPortName), std::end(add.sztPortName), u'A'); // no terminator
    EXPECT_EQ(Xcv(monitor_, u"AddPort", &add, sizeof add), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    DELETE_PORT_DATA_1 del{};
    del.dwVersion = 1;
    // 200 bytes is not the size of a delete record, so the request is refused whatever it holds.
    EXPECT_EQ(Xcv(monitor_, u"DeletePort", &del, 200), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(Xcv(monitor_, u"NoSuchCommand", nullptr, 0), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    // None of the refused requests may have added or removed a port; three is the count with
    // nothing added.
    EXPECT_EQ(Ports().size(), 3u);

    // Without administer rights the monitor refuses.
    HANDLE user = nullptr;
    // With no defaults the handle lacks administer rights, so AddPort answers ERROR_ACCESS_DENIED
    // through the status.
    ASSERT_TRUE(OpenPrinterW(u",XcvMonitor Standard TCP/IP Port", &user, nullptr));
    add = PortData(u"IP_1", u"1.2.3.4");
    EXPECT_EQ(Xcv(user, u"AddPort", &add, sizeof add), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ClosePrinter(user);
    DWORD status = 0, needed = 0;
    // After ClosePrinter the handle is dead, so XcvDataW itself returns FALSE and reports through
    // the last error, not through the status.
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(
        XcvDataW(user, u"AddPort", reinterpret_cast<PBYTE>(&add), sizeof add, nullptr, 0, &needed, &status));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    HANDLE h = nullptr;
    EXPECT_FALSE(OpenPrinterW(u",XcvMonitor No Monitor", &h, nullptr));
    // Neither an unknown monitor nor an unknown port opens; only the second call's last error is
    // checked.
    EXPECT_FALSE(OpenPrinterW(u",XcvPort NOPORT", &h, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

TEST_F(SpoolerPorts, EnumPortsSizeProtocolAndUsbPorts) {
    // The USB port brings the count at both levels to four.
    ASSERT_EQ(platform_testing::AddUsbPrinterPort(u"USB001"), static_cast<DWORD>(ERROR_SUCCESS));
    for (DWORD level : {1u, 2u}) {
        DWORD count = 0;
        // The same enumeration must keep the size protocol at level 1 and at level 2.
        auto buffer = CheckSizeProtocol([&](LPBYTE b, DWORD cb, LPDWORD needed) {
            return EnumPortsW(nullptr, level, b, cb, needed, &count);
        });
        EXPECT_EQ(count, 4u);
    }
    auto ports = Ports();
    EXPECT_NE(std::find(ports.begin(), ports.end(),
                        std::make_pair(std::u16string(u"USB001"), std::u16string(u"USB Monitor"))),
              ports.end());
    DWORD needed = 0, count = 0;
    SetLastError(0xdeadbeef);
    // Level 3 does not exist for ports and is refused with ERROR_INVALID_LEVEL.
    EXPECT_FALSE(EnumPortsW(nullptr, 3, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

// A queue names its port in any case and gets the name as the port has it;
// where two sources hold one name, the order of EnumPorts decides (local
// ports first, then the monitors' ports, then USB).
TEST_F(SpoolerPorts, QueuesFindTheirPortByNameInAnyCase) {
    PORT_DATA_1 tcp = PortData(u"IP_10.0.0.9", u"10.0.0.9");
    ASSERT_EQ(Xcv(monitor_, u"AddPort", &tcp, sizeof tcp), static_cast<DWORD>(ERROR_SUCCESS));
    // "Shared:" is created by the TCP/IP monitor, and below "SHARED:" is also written as a local
    // port, so one name has two sources.
    PORT_DATA_1 twice = PortData(u"Shared:", u"10.0.0.8");
    ASSERT_EQ(Xcv(monitor_, u"AddPort", &twice, sizeof twice), static_cast<DWORD>(ERROR_SUCCESS));
    HKEY local = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports", 0,
                            KEY_SET_VALUE, &local),
              ERROR_SUCCESS);
    // Two bytes store only the terminator of an empty string.
    ASSERT_EQ(RegSetValueExW(local, u"SHARED:", 0, REG_SZ, reinterpret_cast<const BYTE*>(u""), 2), ERROR_SUCCESS);
    RegCloseKey(local);
    ASSERT_EQ(platform_testing::AddUsbPrinterPort(u"USB001"), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(AddDriver(u"Port Driver"));

    // Each name is given in lower case and must come back spelled as stored. "shared:" yields
    // "SHARED:" because local ports are enumerated before the monitor's "Shared:".
    const std::pair<const char16_t*, const char16_t*> cases[] = {{u"com1:", u"COM1:"},
                                                                  {u"ip_10.0.0.9", u"IP_10.0.0.9"},
                                                                  {u"shared:", u"SHARED:"},
                                                                  {u"usb001", u"USB001"}};
    for (auto [given, stored] : cases) {
        SCOPED_TRACE(platform::ToUtf8(given));
        HANDLE queue = AddQueue(std::u16string(u"Q ") + stored, u"Port Driver", given);
        ASSERT_NE(queue, nullptr) << GetLastError();
        auto buffer = CheckSizeProtocol(
            [&](LPBYTE b, DWORD cb, LPDWORD needed) { return GetPrinterW(queue, 2, b, cb, needed); });
        EXPECT_EQ(std::u16string(As<PRINTER_INFO_2W>(buffer).pPortName), stored);
        ClosePrinter(queue);
    }
    // A prefix of an existing port, a path ending in an existing port's name, and an empty name
    // must each fail with ERROR_UNKNOWN_PORT.
    for (const char16_t* unknown : {u"IP_10.0.0", u"Nowhere\\USB001", u""}) {
        SCOPED_TRACE(platform::ToUtf8(unknown));
        SetLastError(0xdeadbeef);
        EXPECT_EQ(AddQueue(u"Lost", u"Port Driver", unknown), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
    }
}

TEST_F(SpoolerPorts, MonitorsAreAddedOnceAndRefusedWhileInUse) {
    // A file must exist under that name for AddMonitorW to load it.
    PutFile(u"C:\\Windows\\System32\\ZeTcpMon.dll");
    std::u16string name = u"ZE-RUV Port", dll = u"ZeTcpMon.dll", missing = u"Missing.dll";
    MONITOR_INFO_2W info{name.data(), nullptr, dll.data()};
    ASSERT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
    SetLastError(0xdeadbeef);
    // Adding the same monitor name again fails with ERROR_PRINT_MONITOR_ALREADY_INSTALLED.
    EXPECT_FALSE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_MONITOR_ALREADY_INSTALLED));
    MONITOR_INFO_2W other{name.data(), nullptr, missing.data()};
    std::u16string otherName = u"Other";
    other.pName = otherName.data();
    // A new name whose DLL file does not exist fails with ERROR_MOD_NOT_FOUND.
    EXPECT_FALSE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&other)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    PORT_DATA_1 add = PortData(u"IP_1", u"1.2.3.4");
    ASSERT_EQ(Xcv(monitor_, u"AddPort", &add, sizeof add), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(AddDriver(u"ZE-RUV Printer"));
    HANDLE queue = AddQueue(u"Q", u"ZE-RUV Printer", u"IP_1");
    ASSERT_NE(queue, nullptr);
    // The standard monitor owns IP_1, which queue Q uses, so it cannot be deleted even though the
    // queue's handle is about to close.
    EXPECT_FALSE(DeleteMonitorW(nullptr, nullptr, u"Standard TCP/IP Port"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_MONITOR_IN_USE));
    ClosePrinter(queue);
    // The added monitor owns no ports, so it can be deleted, and a second delete fails with
    // ERROR_UNKNOWN_PRINT_MONITOR.
    EXPECT_TRUE(DeleteMonitorW(nullptr, nullptr, u"ZE-RUV Port"));
    EXPECT_FALSE(DeleteMonitorW(nullptr, nullptr, u"ZE-RUV Port"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINT_MONITOR));
}

// The spooler lays out a new machine's monitors and ports on its first call.
// Threads calling at once get one layout, and a queue added afterwards (whose
// port is looked up inside the spooler's transaction) finds it: under
// ThreadSanitizer this also shows that seeding and the machine's database
// are never locked in both orders.
TEST(SpoolerSeeding, ThreadsCallingAFreshMachineAtOnceSeeItLaidOutOnce) {
    // No fixture is used here, so the first EnumPortsW calls, from four threads at once, are the
    // machine's first.
    platform_testing::TempMachine machine;
    std::vector<std::vector<std::pair<std::u16string, std::u16string>>> seen(4);
    std::vector<std::thread> threads;
    for (auto& ports : seen)
        threads.emplace_back([&ports] { ports = Ports(); });
    for (auto& t : threads)
        t.join();
    for (const auto& ports : seen) {
        EXPECT_EQ(ports, seen[0]);
        // Every thread must see the same list, with LPT1: present exactly once.
        EXPECT_EQ(std::count_if(ports.begin(), ports.end(), [](const auto& p) { return p.first == u"LPT1:"; }), 1);
    }
    ASSERT_TRUE(AddDriver(u"ZE-RUV Seeded"));
    // Adding a queue on a seeded port must succeed, and the port list must stay as the threads saw
    // it.
    HANDLE queue = AddQueue(u"Seeded", u"ZE-RUV Seeded", u"COM1:");
    ASSERT_NE(queue, nullptr) << GetLastError();
    ClosePrinter(queue);
    EXPECT_EQ(Ports(), seen[0]);
}
