// A machine for the fax common library's tests: a fax driver with queues on
// the ports a test asks for, the trace switch, and the trace records read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "faxcomn/fax_log.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform/xcv.h"
#include "platform_testing/programs.h"
#include "platform_testing/spooler_fixture.h"
#include "platform_testing/temp_machine.h"

namespace fax_test {

// Also the key name under HKLM Software from which GetResFileSuffix reads the Suffix value.
inline const std::u16string kDriverName = u"ZE-RUV Fax";
inline const std::u16string kDriverDir = u"C:\\Windows\\System32\\spool\\drivers\\x64";
// Both companion programs are looked for in this folder below the driver folder.
inline const std::u16string kProgramDir = kDriverDir + u"\\3";
inline const std::u16string kTraceFolder = u"C:\\Trace\\";
// The folder value keeps its trailing separator, so joining it with the file name gives the path
// of a file inside the folder.
inline const std::u16string kMarker = kTraceFolder + u"qvFaxLog.mark";
inline const std::u16string kPrintKey = u"SYSTEM\\CurrentControlSet\\Control\\Print";

// Maps the path to the host, creates any missing parent folders, and writes the content in binary,
// replacing any existing file; with the default empty content it leaves an empty file.
inline void PutFile(const std::u16string& windowsPath, const std::string& content = "") {
    auto host = platform::HostPath(windowsPath);
    std::filesystem::create_directories(host.parent_path());
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before PutFile returns.
    std::ofstream(host, std::ios::binary) << content;
}

// A file that does not exist reads as an empty string.
inline std::string ReadFile(const std::u16string& windowsPath) {
    std::ifstream in(platform::HostPath(windowsPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the key if it is missing. The bytes count is stored exactly as given, so the caller
// decides whether a terminator is part of it.
inline void SetHklmValue(const std::u16string& keyPath, const std::u16string& name, DWORD type, const void* data,
                         DWORD bytes) {
    HKEY key = nullptr;
    // ASSERT in a void helper returns only from the helper; the calling test keeps running after a
    // failure here.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
    RegCloseKey(key);
}

// A text value stored as the installer stores it: without a terminator.
inline void SetHklmText(const std::u16string& keyPath, const std::u16string& name, const std::u16string& text) {
    // The byte count leaves out the terminator, so readers must cope with a string that has no
    // end.
    SetHklmValue(keyPath, name, REG_SZ, text.data(), static_cast<DWORD>(text.size() * sizeof(char16_t)));
}

// Creating a key that already exists simply opens it, so calling this twice does no harm.
inline void CreateHklmKey(const std::u16string& keyPath) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Splits the marker file into its records; a record not framed as CR LF 0,
// text, 0 fails the test.
inline std::vector<std::string> TraceRecords() {
    // A missing marker file gives no records and no failure.
    std::string file = ReadFile(kMarker);
    std::vector<std::string> records;
    std::size_t at = 0;
    while (at < file.size()) {
        // Compares against the three bytes CR LF NUL; the length of 3 keeps the NUL in the
        // compared string.
        if (file.compare(at, 3, std::string("\r\n\0", 3)) != 0) {
            ADD_FAILURE() << "no record start at byte " << at;
            break;
        }
        // The record's text runs up to the first NUL after its three-byte start, so the text
        // itself can never hold a NUL.
        std::size_t end = file.find('\0', at + 3);
        if (end == std::string::npos) {
            ADD_FAILURE() << "record at byte " << at << " has no end";
            break;
        }
        records.push_back(file.substr(at + 3, end - at - 3));
        // The next record must begin right after the closing NUL; any bytes in between cause a
        // failure on the next pass.
        at = end + 1;
    }
    return records;
}

// Reads the file again on each call and searches each record on its own, so text spread over two
// records is never found.
inline bool TraceHas(const std::string& part) {
    for (const auto& r : TraceRecords())
        if (r.find(part) != std::string::npos)
            return true;
    return false;
}

// machine_ is built before SetUp runs and destroyed after TearDown, so each test gets its own
// machine.
class FaxMachine : public ::testing::Test {
protected:
    void SetUp() override {
        // The driver's three files must exist, each with some content, before AddLevel3Driver
        // registers them.
        for (const char16_t* file : {u"FaxRender.dll", u"FaxRender.gpd", u"FaxProps.dll"})
            PutFile(kDriverDir + u"\\" + file, "x");
        ASSERT_TRUE(platform_testing::AddLevel3Driver(kDriverName, u"Windows x64", u"FaxRender.dll",
                                                      u"FaxRender.gpd", u"FaxProps.dll", {}));
    }
    void TearDown() override {
        // Closes only the handles AddFaxPrinter returned; handles a test opened itself must be
        // closed by that test.
        for (HANDLE printer : printers_)
            ClosePrinter(printer);
        // Ends the log so the next test's InitFaxLog starts afresh with its own tag and banner.
        UninitFaxLog();
    }

    // The trace switch on, then the log started.
    void StartTrace(std::u16string_view tag = u"FaxProps") {
        // The marker and the switch must both be in place before InitFaxLog, which reads the
        // switch only once, at the start.
        PutFile(kMarker);
        SetHklmText(u"SOFTWARE\\Quenlo", u"faxtrace", kTraceFolder);
        InitFaxLog(tag);
    }

    HANDLE AddFaxPrinter(const std::u16string& name, const std::u16string& port = u"LPT1:") {
        // Local copies are needed because PRINTER_INFO_2W takes non-const pointers.
        std::u16string n = name, d = kDriverName, p = port, proc = u"winprint";
        PRINTER_INFO_2W info{};
        info.pPrinterName = n.data();
        info.pDriverName = d.data();
        info.pPortName = p.data();
        info.pPrintProcessor = proc.data();
        HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        // A failure is recorded with its error code but does not stop the test; the caller gets
        // nullptr, and only non-null handles are kept for TearDown.
        EXPECT_NE(printer, nullptr) << platform::ToUtf8(name) << " error " << GetLastError();
        if (printer)
            printers_.push_back(printer);
        return printer;
    }

    // A port of the standard TCP/IP monitor.
    // A raw TCP port's configuration on port 9100.
    static PORT_DATA_1 PortData(const std::u16string& name, const std::u16string& ip, const std::u16string& host) {
        // Zeroing the struct leaves every copied string terminated by the zeros that follow it.
        PORT_DATA_1 data{};
        std::copy(name.begin(), name.end(), data.sztPortName);
        data.dwVersion = 1;
        data.dwProtocol = PROTOCOL_RAWTCP_TYPE;
        data.cbSize = sizeof data;
        std::copy(host.begin(), host.end(), data.sztHostAddress);
        std::copy(ip.begin(), ip.end(), data.sztIPAddress);
        data.dwPortNumber = 9100;
        return data;
    }

    // Port creation goes through the monitor's Xcv handle with administer access; the call's
    // return value and the status it reports are checked separately.
    static void AddTcpPort(const std::u16string& name, const std::u16string& ip, const std::u16string& host) {
        PORT_DATA_1 data = PortData(name, ip, host);
        HANDLE monitor = nullptr;
        PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
        ASSERT_TRUE(OpenPrinterW(u",XcvMonitor Standard TCP/IP Port", &monitor, &admin));
        DWORD status = 0, needed = 0;
        EXPECT_TRUE(XcvDataW(monitor, u"AddPort", reinterpret_cast<PBYTE>(&data), sizeof data, nullptr, 0, &needed,
                             &status));
        EXPECT_EQ(status, static_cast<DWORD>(ERROR_SUCCESS));
        ClosePrinter(monitor);
    }

    // A port of the package's own network monitor (the machine's stand-in
    // for it), made and configured as the installer does.
    static void AddOwnMonitorPort(const std::u16string& name, const std::u16string& ip) {
        // The monitor's program has to be installed under its DLL name before AddMonitorW
        // registers the monitor.
        platform_testing::InstallProgram("ipp_port_monitor.so", u"C:\\Windows\\System32\\7306tcpmon.dll");
        MONITOR_INFO_2W info{const_cast<LPWSTR>(u"ZE-RUV 7306 Port Monitor"), nullptr,
                             const_cast<LPWSTR>(u"7306tcpmon.dll")};
        ASSERT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
        HANDLE monitor = nullptr;
        PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
        ASSERT_TRUE(OpenPrinterW(u",XcvMonitor ZE-RUV 7306 Port Monitor", &monitor, &admin));
        DWORD status = 0, needed = 0;
        std::u16string portName = name;
        // AddPort is given only the terminated port name; the address comes in the ConfigurePort
        // call that follows, on the port that now exists.
        EXPECT_TRUE(XcvDataW(monitor, u"AddPort", reinterpret_cast<PBYTE>(portName.data()),
                             static_cast<DWORD>((portName.size() + 1) * sizeof(char16_t)), nullptr, 0, &needed, &status));
        EXPECT_EQ(status, static_cast<DWORD>(ERROR_SUCCESS));
        PORT_DATA_1 data = PortData(name, ip, u"");
        EXPECT_TRUE(XcvDataW(monitor, u"ConfigurePort", reinterpret_cast<PBYTE>(&data), sizeof data, nullptr, 0,
                             &needed, &status));
        EXPECT_EQ(status, static_cast<DWORD>(ERROR_SUCCESS));
        ClosePrinter(monitor);
    }

    // A port of a monitor the machine knows only by its registry key (it
    // answers no configuration request).
    static void AddMonitorPort(const std::u16string& monitor, const std::u16string& port) {
        // No monitor answers for ports added this way; only the key exists under the monitor's
        // Ports key.
        CreateHklmKey(kPrintKey + u"\\Monitors\\" + monitor + u"\\Ports\\" + port);
    }

    platform_testing::TempMachine machine_;
    // Printer handles that TearDown closes.
    std::vector<HANDLE> printers_;
};

} // namespace fax_test
