/*
 * Tests the Wi-Fi tool wrapper in three ways: ParseWifiToolResult decoding a little-endian 88-byte
 * result, WifiToolCommandLine quoting or refusing its values, and real runs through a pipe. For
 * the runs, a stub program is installed at the tool's path under C:\Setup and steered by files in
 * C:\WifiStub. result.bin gives the bytes it writes, while hold and hang make a child keep its
 * output open or make it keep running. The stub writes command_line.txt and holder.txt back. Each
 * run calls LaunchWifiTool, waits for the process, then calls ReadWifiToolOutput on the same
 * WifiToolHandles, which a later launch reuses.
 */
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"
#include "setup_engine/build_variant.h"
#include "setup_engine/setup_config.h"
#include "setup_wizard/wifi_tool.h"

namespace {

// An 88-byte result: code 0, IPv4 kind, "192.168.1.20", an IPv6 text.
std::vector<std::uint8_t> fullResult() {
    // Bytes 0 and 4 set code 0 and kind 1. The zero bytes left after each address text end it.
    std::vector<std::uint8_t> bytes(88, 0);
    bytes[0] = 0x00;
    bytes[4] = 0x01;
    std::string v4 = "192.168.1.20", v6 = "fe80::1";
    std::copy(v4.begin(), v4.end(), bytes.begin() + 8);
    std::copy(v6.begin(), v6.end(), bytes.begin() + 24);
    return bytes;
}

TEST(WifiToolResult, FieldsAreReadLittleEndianAndAddressesStayInsideTheirFields) {
    // code -2 (FE FF FF FF), kind 0x00000100, v4 field filled to its last byte,
    // v6 field without any terminator.
    std::vector<std::uint8_t> bytes(88, 'x');
    const std::uint8_t head[8] = {0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00};
    std::copy(std::begin(head), std::end(head), bytes.begin());
    WifiToolResult r = ParseWifiToolResult(bytes);
    EXPECT_EQ(r.code, -2);
    EXPECT_EQ(r.addressKind, 0x100u);
    // Every byte is 'x', so no text field ends early. Kind 0x100 gives the IPv4 field, bytes 8 to
    // 23, which is 16 x's. Kind 0 gives the IPv6 field, bytes 24 to 87, which is 64 x's. Neither
    // read goes past its field.
    EXPECT_EQ(r.PrinterAddress(), std::string(16, 'x'));
    r.addressKind = 0;
    EXPECT_EQ(r.PrinterAddress(), std::string(64, 'x'));

    // A short result leaves the rest zero.
    const std::uint8_t shortResult[5] = {0x06, 0x00, 0x00, 0x00, 0x01};
    // Bytes 06 00 00 00 give code 6, and the lone 01 at offset 4 gives kind 1. The absent address
    // bytes read as zero, so the address is empty.
    r = ParseWifiToolResult(shortResult);
    EXPECT_EQ(r.code, 6);
    EXPECT_EQ(r.addressKind, 1u);
    EXPECT_EQ(r.PrinterAddress(), "");
}

// Base folder and tool path are joined directly, and every value, the number too, is put in double
// quotes and separated by one space.
TEST(WifiToolCommandLine, QuotesEachValueAndRefusesValuesThatWouldEscape) {
    EXPECT_EQ(WifiToolCommandLine(u"C:\\Setup\\", u"WifiSetup\\x64\\WifiTool.exe", u"ZE-RUV 7306", u"Simplified Chinese", 1),
              u"\"C:\\Setup\\WifiSetup\\x64\\WifiTool.exe\" \"ZE-RUV 7306\" \"Simplified Chinese\" \"1\"");
    struct Case {
        const char* name;
        const char16_t* tool;
        const char16_t* model;
        const char16_t* language;
    } refused[] = {
        {"absolute tool path", u"C:\\Windows\\evil.exe", u"M", u"L"},
        {"rooted tool path", u"\\evil.exe", u"M", u"L"},
        {"tool path leaving the folder", u"WifiSetup\\..\\..\\evil.exe", u"M", u"L"},
        {"quote in the tool path", u"Wifi\".exe", u"M", u"L"},
        {"quote in the model", u"WifiTool.exe", u"M\" \"--other", u"L"},
        {"quote in the language", u"WifiTool.exe", u"M", u"L\""},
        {"empty tool path", u"", u"M", u"L"},
    };
    // An empty result means the values were refused. A quote would close its value early, so "M\"
    // \"--other" would reach the tool as extra arguments. The tool path must stay relative,
    // non-empty and inside the base folder.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WifiToolCommandLine(u"C:\\Setup\\", c.tool, c.model, c.language, 0), u"");
    }
    std::u16string longModel(1000, u'm');
    // Quoted and spaced, this line would be 23 + 1 + 1002 + 1 + 9 + 1 + 3 = 1040 characters.
    EXPECT_EQ(WifiToolCommandLine(u"C:\\Setup\\", u"WifiTool.exe", longModel, u"English", 0), u"")
        << "longer than 1,023 characters";
}

// The tool runs from the installer folder C:\Setup through a real pipe.
class WifiToolRunTest : public ::testing::Test {
protected:
    // ZERUV_IMAGE is set to the installer's image path so the tool is looked up under C:\Setup.
    // The stub is placed where the configured %Systembit% path leads, using SystembitValue().
    void SetUp() override {
        ::setenv("ZERUV_IMAGE", "C:\\Setup\\SetupX64.exe", 1);
        toolPath = u"C:\\Setup\\WifiSetup\\" + std::u16string(SystembitValue()) + u"\\WifiTool.exe";
        platform_testing::InstallProgram("wifi_tool_stub", toolPath);
        std::filesystem::create_directories(platform::HostPath(u"C:\\WifiStub"));
        loadConfig("WifiSetup\\%Systembit%\\WifiTool.exe");
    }
    // Unset so the image path does not reach later tests in the same process.
    void TearDown() override { ::unsetenv("ZERUV_IMAGE"); }

    // StopRunningWifiTool finds the tool through the STOPPROCESS entry tagged Wi-Fi. The untagged
    // Other.exe entry stands before it.
    void loadConfig(const std::string& wifiexe) {
        std::string document = "<SERTUP_INFO><CreateFolder><wifiexe>" + wifiexe +
                               "</wifiexe></CreateFolder><STOPPROCESS><files>Other.exe</files>"
                               "<files ID=\"Wi-Fi\">WifiTool.exe</files></STOPPROCESS></SERTUP_INFO>";
        ASSERT_TRUE(LoadSetupConfigBytes(document.data(), document.size()));
    }
    // With no bytes this writes an empty file, whose presence alone works as the hold or hang
    // flag.
    void stub(const char16_t* name, const std::vector<std::uint8_t>& bytes = {}) {
        std::ofstream out(platform::HostPath(std::u16string(u"C:\\WifiStub\\") + name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A file the stub never wrote reads as an empty string.
    std::string stubText(const char16_t* name) {
        std::ifstream in(platform::HostPath(std::u16string(u"C:\\WifiStub\\") + name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    platform_testing::TempMachine machine;
    std::u16string toolPath;
};

TEST_F(WifiToolRunTest, ResultIsReadOnceTheToolEndedWhateverItWrote) {
    std::vector<std::uint8_t> longer = fullResult();
    // The full result plus 12 bytes of 'z', which must not change what is read.
    longer.resize(100, 'z');
    struct Case {
        const char* name;
        std::vector<std::uint8_t> written;
        bool holder; // a child of the tool keeps its output open
        bool read;
        LONG code;
        std::string address;
    } cases[] = {
        {"88 bytes", fullResult(), false, true, 0, "192.168.1.20"},
        {"more than 88 bytes", longer, false, true, 0, "192.168.1.20"},
        {"code and kind only", {0x04, 0, 0, 0, 0x01, 0, 0, 0}, false, true, 4, ""},
        {"part of the code", {0x03, 0x00}, false, true, 3, ""},
        {"nothing", {}, false, false, 0, ""},
        {"88 bytes, a child holds the output", fullResult(), true, true, 0, "192.168.1.20"},
        {"nothing, a child holds the output", {}, true, false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied for each case, so no result.bin or hold from an earlier case is
        // seen.
        std::filesystem::remove_all(platform::HostPath(u"C:\\WifiStub"));
        std::filesystem::create_directories(platform::HostPath(u"C:\\WifiStub"));
        if (!c.written.empty())
            stub(u"result.bin", c.written);
        if (c.holder)
            stub(u"hold");

        WifiToolHandles tool;
        ASSERT_EQ(LaunchWifiTool(tool, u"ZE-RUV 7306", u"English", 1), 1);
        EXPECT_EQ(tool.writePipe, nullptr) << "our write end is closed after the start";
        ASSERT_EQ(WaitForSingleObject(tool.process, INFINITE), WAIT_OBJECT_0);
        EXPECT_EQ(platform::ToUtf16(stubText(u"command_line.txt")),
                  u"\"" + toolPath + u"\" \"ZE-RUV 7306\" \"English\" \"1\"");

        WifiToolResult result;
        result.code = 99; // untouched when nothing is read
        // Even two bytes count as read, with the missing upper code bytes taken as zero, so code
        // 3. Only an empty output returns false. With a holder, a child keeps a write end open,
        // yet the read must still return the result.
        EXPECT_EQ(ReadWifiToolOutput(tool, result), c.read);
        EXPECT_EQ(result.code, c.read ? c.code : 99);
        if (c.read)
            EXPECT_EQ(result.PrinterAddress(), c.address);
        if (c.holder) {
            ::kill(std::stoi(stubText(u"holder.txt")), SIGKILL);
        } else if (c.written.size() <= kWifiToolResultSize) {
            // No writer is left at all, ours included.
            DWORD available = 0;
            EXPECT_FALSE(PeekNamedPipe(tool.readPipe, nullptr, 0, nullptr, &available, nullptr));
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
        }
    }
}

// The second and third paths both lead to the installed stub, so they are refused for their text,
// not for a missing file. command_line.txt is deleted first, so its absence shows the stub never
// ran, and result.code keeps its default 0.
TEST_F(WifiToolRunTest, AToolThatCannotStartOrIsRefusedHoldsNothing) {
    struct Case {
        const char* name;
        std::string wifiexe;
    } cases[] = {
        {"not installed", "WifiSetup\\%Systembit%\\Missing.exe"},
        {"outside the installer folder", "..\\Setup\\WifiSetup\\%Systembit%\\WifiTool.exe"},
        {"absolute path", "C:\\Setup\\WifiSetup\\%Systembit%\\WifiTool.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loadConfig(c.wifiexe);
        std::filesystem::remove(platform::HostPath(u"C:\\WifiStub\\command_line.txt"));
        WifiToolHandles tool;
        EXPECT_EQ(LaunchWifiTool(tool, u"M", u"English", 1), 0);
        EXPECT_EQ(tool.readPipe, nullptr);
        EXPECT_EQ(tool.writePipe, nullptr);
        EXPECT_EQ(tool.process, nullptr);
        EXPECT_EQ(tool.thread, nullptr);
        WifiToolResult result;
        EXPECT_FALSE(ReadWifiToolOutput(tool, result));
        EXPECT_EQ(result.code, 0);
        EXPECT_FALSE(std::filesystem::exists(platform::HostPath(u"C:\\WifiStub\\command_line.txt")));
    }
}

TEST_F(WifiToolRunTest, ANewStartClosesTheOldRunAndTheNamedToolIsEndedFirst) {
    stub(u"result.bin", fullResult());
    stub(u"hang");
    WifiToolHandles tool;
    ASSERT_EQ(LaunchWifiTool(tool, u"M", u"English", 0), 1);
    HANDLE oldProcess = tool.process, oldRead = tool.readPipe;
    DWORD flags = 0;
    // The stand-in writes its result before it hangs.
    DWORD available = 0;
    // hang keeps the stub running after it writes. This loop waits until all 88 bytes sit in the
    // pipe, or peeking fails, before the tool is stopped, so the result is still there to read
    // afterwards.
    while (PeekNamedPipe(tool.readPipe, nullptr, 0, nullptr, &available, nullptr) && available < kWifiToolResultSize)
        std::this_thread::yield();

    // The hanging tool is found by the name the configuration gives it.
    StopRunningWifiTool();
    ASSERT_EQ(WaitForSingleObject(tool.process, INFINITE), WAIT_OBJECT_0);
    WifiToolResult result;
    EXPECT_TRUE(ReadWifiToolOutput(tool, result));
    EXPECT_EQ(result.PrinterAddress(), "192.168.1.20");

    std::filesystem::remove(platform::HostPath(u"C:\\WifiStub\\hang"));
    // Launching again with the same handles closes the previous process and read handles, which
    // GetHandleInformation then rejects. The last wait lets the new stub finish before the machine
    // goes away.
    ASSERT_EQ(LaunchWifiTool(tool, u"M", u"English", 1), 1);
    EXPECT_FALSE(GetHandleInformation(oldProcess, &flags)) << "the old process handle is closed";
    EXPECT_FALSE(GetHandleInformation(oldRead, &flags)) << "the old read end is closed";
    WaitForSingleObject(tool.process, INFINITE);
}

} // namespace
