/*
 * Tests the port helpers: the byte layout of the records sent to a port monitor, the SNMP choice
 * in MakePortRecord, unique queue and port names, and port creation through the standard TCP/IP
 * monitor and the own monitor library. Byte checks read little-endian fields at fixed offsets
 * through Field and At. PortsTest lays a baseline machine at a fixed clock and records each
 * message box text instead of showing it. OwnMonitorTest also installs the monitor library.
 * PortValue reads what a monitor stored, with markers for a missing port or value.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform_testing/programs.h"
#include "platform_testing/spooler_fixture.h"
#include "platform_testing/windows_baseline.h"
#include "setup_engine/message_box.h"
#include "setup_engine/printer_ports.h"

using namespace engine_test;

namespace {

// Fixed-width UTF-16 field of a record.
std::u16string Field(const std::vector<BYTE>& record, std::size_t offset, std::size_t units) {
    // Reads up to units UTF-16 units from offset and stops at the first zero. A field filled to
    // its end with no terminator therefore comes back at full length.
    std::u16string text;
    for (std::size_t i = 0; i < units; ++i) {
        char16_t c = platform::GetU16LE(record, offset + 2 * i);
        if (!c)
            break;
        text += c;
    }
    return text;
}
// The little-endian 32-bit value at a byte offset.
DWORD At(const std::vector<BYTE>& record, std::size_t offset) { return platform::GetU32LE(record, offset); }

TEST(PortRecords, PortDataFieldsAtTheirOffsets) {
    // Byte layout checked below: a 64-unit name (0–127), four 32-bit values from 128, a 49-unit
    // host from 144 to 241, a 33-unit community from 242, a value at 308, a 33-unit field from
    // 312, and a 16-unit IP-address field from 378 to 409. Three more values sit at 952, 956 and
    // 960, so the record ends at 964.
    PortRecord record = MakePortRecord(u"192.168.100.200.example", true);
    record.portName = u"IPP_192.168.100.200.example_1";
    const std::vector<BYTE> bytes = record.Bytes();
    ASSERT_EQ(bytes.size(), 964u);
    EXPECT_EQ(Field(bytes, 0, 64), u"IPP_192.168.100.200.example_1");
    EXPECT_EQ(At(bytes, 128), 1u);   // version
    EXPECT_EQ(At(bytes, 132), 1u);   // raw TCP
    EXPECT_EQ(At(bytes, 136), 964u); // size
    EXPECT_EQ(At(bytes, 140), 0u);
    EXPECT_EQ(Field(bytes, 144, 49), u"192.168.100.200.example");
    EXPECT_EQ(Field(bytes, 242, 33), u"public");
    EXPECT_EQ(At(bytes, 308), 0u); // double spool
    EXPECT_EQ(Field(bytes, 312, 33), u"");
    EXPECT_EQ(Field(bytes, 378, 16), u"192.168.100.200"); // cut to 15
    // Unit 16 of the IP-address field, byte 378 + 30, stays zero, so the 15 kept characters are
    // terminated inside the field.
    EXPECT_EQ(platform::GetU16LE(bytes, 378 + 30), 0u);
    EXPECT_EQ(At(bytes, 952), 9100u);
    EXPECT_EQ(At(bytes, 956), 1u);
    EXPECT_EQ(At(bytes, 960), 1u);
    // Nothing outside the fields is written.
    for (std::size_t i = 410; i < 952; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

TEST(PortRecords, DeleteRecordAndExtraRecordBytes) {
    // The 236-byte delete record holds the name from byte 0, one little-endian UTF-16 unit per two
    // bytes, so 'P' and '1' land at bytes 0 and 2. The only other byte set is 228.
    const std::vector<BYTE> del = DeletePortRecord(u"P1");
    std::vector<BYTE> expected(236, 0);
    expected[0] = 'P';
    expected[2] = '1';
    expected[228] = 1;
    EXPECT_EQ(del, expected);

    // ConfigEx layout: a 64-unit name, a 1 at 128, its own size 424 at 132, a 128-unit host from
    // 136 to 391, and the third field at 392. The 28 bytes after that stay zero.
    IppPortConfigEx ex{u"IPP_fe80::1_1", u"fe80::1", 1};
    const std::vector<BYTE> bytes = ex.Bytes();
    ASSERT_EQ(bytes.size(), 424u);
    EXPECT_EQ(Field(bytes, 0, 64), u"IPP_fe80::1_1");
    EXPECT_EQ(At(bytes, 128), 1u);
    EXPECT_EQ(At(bytes, 132), 424u);
    EXPECT_EQ(Field(bytes, 136, 128), u"fe80::1");
    EXPECT_EQ(At(bytes, 392), 1u);
    for (std::size_t i = 396; i < 424; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    // Names longer than their fields stay terminated inside them.
    IppPortConfigEx longName{std::u16string(80, u'n'), std::u16string(200, u'h'), 0};
    // An 80-unit name is cut to 63 units and a 200-unit host to 127, so the last unit of each
    // field stays zero.
    const std::vector<BYTE> cut = longName.Bytes();
    EXPECT_EQ(Field(cut, 0, 64).size(), 63u);
    EXPECT_EQ(Field(cut, 136, 128).size(), 127u);
}

// Only the standard monitor's record turns SNMP off, and only for IPv6 addresses. Then enabled,
// device index and community are all cleared. The own monitor's record keeps SNMP on with "public"
// for every address shown.
TEST(PortRecords, SnmpFollowsTheWholeAddress) {
    const struct {
        const char16_t* address;
        bool snmpOff; // through the standard monitor
    } cases[] = {
        {u"192.168.0.10", false},
        {u"printer.example", false},
        {u"fe80::1", true},
        {u"2001:db8:85a3::8a2e:370:7334", true},
        // Cut to the 15 characters of the IP-address field this no longer
        // reads as IPv6; the whole address does.
        {u"::ffff:192.168.0.1", true},
    };
    for (const auto& c : cases) {
        PortRecord standard = MakePortRecord(c.address, true);
        EXPECT_EQ(standard.snmpEnabled, c.snmpOff ? 0u : 1u) << Utf8(c.address);
        EXPECT_EQ(standard.snmpDevIndex, c.snmpOff ? 0u : 1u);
        EXPECT_EQ(standard.snmpCommunity, c.snmpOff ? u"" : u"public");
        PortRecord own = MakePortRecord(c.address, false);
        EXPECT_EQ(own.snmpEnabled, 1u);
        EXPECT_EQ(own.snmpCommunity, u"public");
    }
}

class PortsTest : public EngineTest {
protected:
    PortsTest() {
        platform::UseVirtualClock(SYSTEMTIME{2024, 5, 3, 15, 9, 0, 0, 0});
        EXPECT_EQ(platform_testing::LayBaselineWindows(), static_cast<DWORD>(ERROR_SUCCESS));
        // Each message box is answered with IDOK and its text is kept, so tests can assert which
        // error was shown, if any.
        SetMessagePresenter([this](std::u16string_view text, std::u16string_view, UINT) {
            messages.emplace_back(text);
            return IDOK;
        });
    }
    ~PortsTest() override { platform::UseRealClock(); }

    static void AddStandardPort(const std::u16string& name) {
        // ASSERT stops only this helper. Callers carry on after a failed add, with the port name
        // in the failure message.
        ASSERT_EQ(installer_test::AddStandardPort(name), static_cast<DWORD>(ERROR_SUCCESS)) << platform::ToUtf8(name);
    }
    // A port as its monitor keeps it, laid straight into the registry for
    // tests that need many.
    static void LayPort(const std::u16string& monitor, const std::u16string& port) {
        HKEY key = nullptr;
        std::u16string path = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\" + monitor + u"\\Ports\\" + port;
        // Only the key is made, with no values. The naming helpers still count such a port as
        // taken.
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // Writes driver files, registers a level-3 driver over them and makes a queue on port. A queue
    // on a port is what puts that port in use for CreateStandardTcpPort.
    static void AddDriverAndQueue(const std::u16string& queue, const std::u16string& port) {
        const std::u16string dir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\";
        for (const char16_t* file : {u"Render.dll", u"Render.dat", u"Props.dll"})
            PutFile(dir + file);
        platform_testing::AddLevel3Driver(u"Test Driver", u"Windows x64", u"Render.dll", u"Render.dat",
                                          u"Props.dll", {});
        ASSERT_EQ(platform_testing::AddQueue(queue, u"Test Driver", port), static_cast<DWORD>(ERROR_SUCCESS));
    }
    // Returns a value as text: a REG_DWORD in decimal, a REG_BINARY with its bytes packed two to a
    // char16_t so Binary can restore them, and any other type up to its first zero unit.
    static std::u16string PortValue(const std::u16string& monitor, const std::u16string& port,
                                    const char16_t* value) {
        HKEY key = nullptr;
        std::u16string path = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\" + monitor + u"\\Ports\\" + port;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return u"<no port>";
        BYTE data[2048] = {};
        DWORD size = sizeof data, type = 0;
        LONG rc = RegQueryValueExW(key, value, nullptr, &type, data, &size);
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS)
            return u"<no value>";
        if (type == REG_DWORD)
            return platform::ToUtf16(std::to_string(platform::GetU32LE(std::span<const BYTE>(data, 4), 0)));
        if (type == REG_BINARY)
            return std::u16string(reinterpret_cast<const char16_t*>(data), size / 2);
        return std::u16string(reinterpret_cast<const char16_t*>(data)).c_str();
    }
    // Undoes PortValue's packing by turning each char16_t back into its two bytes in memory order.
    static std::vector<BYTE> Binary(const std::u16string& text) {
        const BYTE* at = reinterpret_cast<const BYTE*>(text.data());
        return std::vector<BYTE>(at, at + text.size() * 2);
    }

    std::vector<std::u16string> messages;
};

TEST_F(PortsTest, UniqueQueueNames) {
    int counter = 0;
    EXPECT_EQ(GetUniquePrinterName(u"M", counter), u"M 0000");
    AddDriverAndQueue(u"M 0000", u"LPT1:");
    AddDriverAndQueue(u"M 0003", u"LPT1:");
    AddDriverAndQueue(u"Office M", u"LPT1:");   // holds the base, tail not a number: 0
    AddDriverAndQueue(u"Other 0009", u"LPT1:"); // does not hold the base
    // M 0000 and M 0003 hold the base with tails 0 and 3, Office M counts as 0, and Other 0009 is
    // ignored. The highest is 3, so the name is M 0004.
    EXPECT_EQ(GetUniquePrinterName(u"M", counter), u"M 0004");
    EXPECT_EQ(counter, 4); // kept, not raised for the name handed out
    counter = 7;
    // A counter already above every taken number is used as it is.
    EXPECT_EQ(GetUniquePrinterName(u"M", counter), u"M 0007");
}

TEST_F(PortsTest, NextTcpPortName) {
    EXPECT_EQ(GetNextTcpPortName(u"PNET"), u"PNET001");
    AddStandardPort(u"PNET000");
    // With only PNET000 present, the next name is PNET002, not PNET001.
    EXPECT_EQ(GetNextTcpPortName(u"PNET"), u"PNET002");
    AddStandardPort(u"PNET007");
    EXPECT_EQ(GetNextTcpPortName(u"PNET"), u"PNET008");
    AddStandardPort(u"PNET1234");
    EXPECT_EQ(GetNextTcpPortName(u"PNET"), u"PNET235"); // the last three digits
    EXPECT_TRUE(messages.empty());
}

TEST_F(PortsTest, TwoHundredFiftySixTcpPortsStillNameTheNext) {
    for (int i = 1; i <= 255; ++i)
        LayPort(u"Standard TCP/IP Port", platform::Format(u"X%.3d", i));
    AddStandardPort(u"PNET041");
    // 255 laid ports plus PNET041 make 256 on the standard monitor, and naming still works.
    EXPECT_EQ(GetNextTcpPortName(u"PNET"), u"PNET042");
    EXPECT_TRUE(messages.empty());
    LayPort(u"Standard TCP/IP Port", u"X256");
    // One more port makes 257. The helper then gives an empty name and shows one error message.
    EXPECT_EQ(GetNextTcpPortName(u"PNET"), u"");
    EXPECT_EQ(messages, std::vector<std::u16string>{u"Find Net Port Error"});
}

TEST_F(PortsTest, StandardPortsMoveOnOnlyPastPortsInUse) {
    std::u16string port;
    CreateStandardTcpPort(u"10.1.2.3", port);
    EXPECT_EQ(port, u"IPP_10.1.2.3_1");
    EXPECT_EQ(PortValue(u"Standard TCP/IP Port", port, u"SNMP Community"), u"public");
    // No queue uses it: the second install makes it again.
    CreateStandardTcpPort(u"10.1.2.3", port);
    EXPECT_EQ(port, u"IPP_10.1.2.3_1");
    // Once queue Office uses _1, that port counts as in use and the next create moves on to _2.
    AddDriverAndQueue(u"Office", port);
    CreateStandardTcpPort(u"10.1.2.3", port);
    EXPECT_EQ(port, u"IPP_10.1.2.3_2");

    // For this IPv6 host the standard port has SNMP off and an empty community, while HostName
    // keeps the whole address.
    CreateStandardTcpPort(u"fe80::20c:29ff:fe12:3456", port);
    EXPECT_EQ(port, u"IPP_fe80::20c:29ff:fe12:3456_1");
    EXPECT_EQ(PortValue(u"Standard TCP/IP Port", port, u"SNMP Community"), u"");
    EXPECT_EQ(PortValue(u"Standard TCP/IP Port", port, u"SNMP Enabled"), u"0");
    EXPECT_EQ(PortValue(u"Standard TCP/IP Port", port, u"HostName"), u"fe80::20c:29ff:fe12:3456");
}

class OwnMonitorTest : public PortsTest {
protected:
    OwnMonitorTest() { platform_testing::InstallProgram("ipp_port_monitor.so", u"C:\\Windows\\System32\\7306tcpmon.dll"); }
    // Creates a port through the own monitor under kMonitor, with the library named as the
    // monitor's file.
    static bool Create(const std::u16string& address, std::u16string& port) {
        return CreateMonitorIppPort(address, kMonitor, u"7306tcpmon.dll", port);
    }
    static constexpr const char16_t* kMonitor = u"ZE-RUV 7306 Port Monitor";
};

TEST_F(OwnMonitorTest, PortsAreAddedConfiguredAndGivenTheExtraRecord) {
    std::u16string first, second;
    EXPECT_TRUE(Create(u"10.1.2.3", first));
    EXPECT_TRUE(Create(u"10.1.2.3", second)); // the monitor is there already
    EXPECT_EQ(first, u"IPP_10.1.2.3_1");
    EXPECT_EQ(second, u"IPP_10.1.2.3_2");

    // PortData is the stored 964-byte record, laid out as PortDataFieldsAtTheirOffsets checks,
    // with the port's own name and address filled in.
    std::vector<BYTE> data = Binary(PortValue(kMonitor, second, u"PortData"));
    ASSERT_EQ(data.size(), 964u);
    EXPECT_EQ(Field(data, 0, 64), u"IPP_10.1.2.3_2");
    EXPECT_EQ(Field(data, 144, 49), u"10.1.2.3");
    EXPECT_EQ(Field(data, 242, 33), u"public");
    EXPECT_EQ(At(data, 952), 9100u);
    std::vector<BYTE> ex = Binary(PortValue(kMonitor, second, u"ConfigEx"));
    ASSERT_EQ(ex.size(), 424u);
    EXPECT_EQ(Field(ex, 0, 64), u"IPP_10.1.2.3_2");
    EXPECT_EQ(At(ex, 132), 424u);
    EXPECT_EQ(Field(ex, 136, 128), u"10.1.2.3");
    // The field at 392 holds 0 for this IPv4 address; for fe80::1 below it holds 1.
    EXPECT_EQ(At(ex, 392), 0u);

    std::u16string v6;
    EXPECT_TRUE(Create(u"fe80::1", v6));
    ex = Binary(PortValue(kMonitor, v6, u"ConfigEx"));
    ASSERT_EQ(ex.size(), 424u);
    EXPECT_EQ(At(ex, 392), 1u);
    data = Binary(PortValue(kMonitor, v6, u"PortData"));
    EXPECT_EQ(Field(data, 242, 33), u"public"); // the own monitor always gets SNMP
}

// A port's configuration comes back as it was configured, as the fax
// plug-in reads a network fax queue's address; by the size protocol.
TEST_F(OwnMonitorTest, PortsGiveTheirConfigurationBack) {
    std::u16string port;
    ASSERT_TRUE(Create(u"10.1.2.3", port));
    HANDLE xcv = nullptr;
    PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    ASSERT_TRUE(OpenPrinterW((u",XcvPort " + port).c_str(), &xcv, &admin));
    CONFIG_INFO_DATA_1 request{};
    request.dwVersion = 1;
    std::vector<BYTE> out(965, 0xAA);
    DWORD needed = 0, status = 0;
    // At each size 964 bytes are reported as needed. 963 gives ERROR_INSUFFICIENT_BUFFER, while
    // 964 and 965 succeed.
    for (DWORD size : {963u, 964u, 965u}) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(XcvDataW(xcv, u"GetConfigInfo", reinterpret_cast<PBYTE>(&request), sizeof request, out.data(),
                             size, &needed, &status));
        EXPECT_EQ(needed, 964u);
        EXPECT_EQ(status, static_cast<DWORD>(size < 964 ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS));
    }
    EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + 964), Binary(PortValue(kMonitor, port, u"PortData")));
    // Byte 964 keeps its 0xAA fill, so nothing past the 964-byte record was written.
    EXPECT_EQ(out[964], 0xAA);
    request.dwVersion = 2;
    ASSERT_TRUE(XcvDataW(xcv, u"GetConfigInfo", reinterpret_cast<PBYTE>(&request), sizeof request, out.data(), 964,
                         &needed, &status));
    // A request of version 2 is refused in status, while the call itself succeeds.
    EXPECT_EQ(status, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    ClosePrinter(xcv);
}

TEST_F(OwnMonitorTest, ARunOfTakenNamesAndAllTaken) {
    std::u16string port;
    ASSERT_TRUE(Create(u"10.9.9.9", port)); // installs the monitor
    for (int n = 2; n <= 4; ++n)
        LayPort(kMonitor, platform::Format(u"IPP_10.9.9.9_%d", n));
    ASSERT_TRUE(Create(u"10.9.9.9", port));
    // _2 to _4 are taken, so the next create skips them and takes _5.
    EXPECT_EQ(port, u"IPP_10.9.9.9_5");
    // Together with _1 and _5 this fills _1 through _99.
    for (int n = 6; n <= 99; ++n)
        LayPort(kMonitor, platform::Format(u"IPP_10.9.9.9_%d", n));
    // Ninety-nine names taken: no port, the base name, and no failure.
    EXPECT_TRUE(Create(u"10.9.9.9", port));
    EXPECT_EQ(port, u"IPP_10.9.9.9");
}

TEST_F(OwnMonitorTest, AMonitorAddedAgainUnderAnotherNameKeepsItsPortsThere) {
    std::u16string port;
    ASSERT_TRUE(Create(u"10.1.2.3", port)); // the spooler keeps the library loaded from here on
    ASSERT_TRUE(DeleteMonitorW(nullptr, nullptr, kMonitor));
    // After the delete, a create under a new name adds the monitor again from the same library.
    // Numbering starts again at _1 under the new name, and the old monitor's key is gone.
    ASSERT_TRUE(CreateMonitorIppPort(u"10.1.2.3", u"Renamed Monitor", u"7306tcpmon.dll", port));
    EXPECT_EQ(port, u"IPP_10.1.2.3_1");
    EXPECT_EQ(Binary(PortValue(u"Renamed Monitor", port, u"PortData")).size(), 964u);
    HKEY old = nullptr;
    EXPECT_EQ(
        RegOpenKeyExW(
            HKEY_LOCAL_MACHINE,
            (std::u16string(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\") + kMonitor).c_str(), 0,
            KEY_READ, &old),
        ERROR_FILE_NOT_FOUND);
}

TEST_F(OwnMonitorTest, FailuresAreReported) {
    std::u16string port = u"before";
    EXPECT_FALSE(CreateMonitorIppPort(u"10.1.2.3", u"Missing Monitor", u"missing.dll", port));
    // With no such library the call fails and port keeps its earlier value.
    EXPECT_EQ(port, u"before");
    // A monitor that cannot be opened made no port.
    PortRecord record = MakePortRecord(u"10.1.2.3", false);
    record.portName = u"IPP_10.1.2.3";
    // AddPortThroughMonitor returns true here even though the monitor cannot be opened. The record
    // keeps the name it was given.
    EXPECT_TRUE(AddPortThroughMonitor(u",XcvMonitor Missing Monitor", record, nullptr));
    EXPECT_EQ(record.portName, u"IPP_10.1.2.3");
}

TEST_F(OwnMonitorTest, RecordsForAPortTheMonitorLacksAreRefused) {
    std::u16string port;
    ASSERT_TRUE(Create(u"10.1.2.3", port)); // installs the monitor
    HANDLE h = nullptr;
    std::u16string access = std::u16string(u",XcvMonitor ") + kMonitor;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    ASSERT_TRUE(OpenPrinterW(access.c_str(), &h, &defaults));
    // A ConfigEx record for a port named Missing, with the version and size fields set as in the
    // records the monitor accepts.
    std::vector<BYTE> ex(424, 0);
    for (std::size_t i = 0; i < 7; ++i)
        platform::PutU16LE(ex, 2 * i, u"Missing"[i]);
    platform::PutU32LE(ex, 128, 1);
    platform::PutU32LE(ex, 132, 424);
    DWORD needed = 0, status = 0;
    EXPECT_TRUE(XcvDataW(h, u"SetConfigExData", ex.data(), 424, nullptr, 0, &needed, &status));
    // The call succeeds and the refusal comes back in status as ERROR_UNKNOWN_PORT.
    EXPECT_EQ(status, static_cast<DWORD>(ERROR_UNKNOWN_PORT));
    // A name in use is refused, and its records stay.
    std::vector<BYTE> name(2 * (port.size() + 1), 0);
    for (std::size_t i = 0; i < port.size(); ++i)
        platform::PutU16LE(name, 2 * i, port[i]);
    EXPECT_TRUE(XcvDataW(h, u"AddPort", name.data(), static_cast<DWORD>(name.size()), nullptr, 0, &needed, &status));
    EXPECT_EQ(status, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The refused AddPort left the existing port's 424-byte ConfigEx in place.
    EXPECT_EQ(Binary(PortValue(kMonitor, port, u"ConfigEx")).size(), 424u);
    ClosePrinter(h);
}

} // namespace
