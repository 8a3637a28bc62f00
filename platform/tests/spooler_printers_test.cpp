/*
 * Tests printer queues on a temporary machine: how they are added, read, changed, made default and
 * deleted. Every SpoolerPrinters test starts with the "ZE-RUV Printer" driver and a queue named
 * "Office", whose handle the fixture closes afterwards. RegText and EnumNames check outcomes
 * outside the API, through the registry and the local printer enumeration. The tests cover the
 * two-call size protocol, refused requests that must leave the queue list unchanged, exact storage
 * of printer data, and the choice of default printer.
 */
#include "platform/registry.h"
#include "platform/text.h"
#include "spooler_test_support.h"

using namespace spooler_test;

namespace {

// Each test gets a machine with one driver and the queue "Office", held open with default access.
class SpoolerPrinters : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(AddDriver(u"ZE-RUV Printer"));
        queue_ = AddQueue(u"Office", u"ZE-RUV Printer");
        ASSERT_NE(queue_, nullptr);
    }
    void TearDown() override {
        // queue_ stays null if SetUp stopped before the queue was added, so it is closed only when
        // set.
        if (queue_)
            ClosePrinter(queue_);
    }
    platform_testing::TempMachine machine_;
    HANDLE queue_ = nullptr;
};

// Returns distinct marker strings for a missing key or value, so an expectation failure shows
// which one was absent.
std::u16string RegText(const std::u16string& key, const char16_t* value) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return u"<no key>";
    WCHAR text[256] = {};
    // 256 WCHARs are 512 bytes; allowing at most 510 keeps the last unit zero, so the text is
    // always terminated.
    DWORD size = sizeof text - 2, type = 0;
    LONG rc = RegQueryValueExW(h, value, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS ? std::u16string(text) : u"<no value>";
}

// Lists local queue names at level 2 with the two-call pattern; returns an empty list if the
// filling call fails.
std::vector<std::u16string> EnumNames() {
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    std::vector<std::u16string> names;
    if (EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count))
        for (DWORD i = 0; i < count; ++i)
            names.emplace_back(As<PRINTER_INFO_2W>(buffer, i).pPrinterName);
    return names;
}

} // namespace

TEST_F(SpoolerPrinters, AddedQueueIsEnumeratedStoredInTheRegistryAndSeenByAnotherProcess) {
    EXPECT_EQ(EnumNames(), std::vector<std::u16string>{u"Office"});
    const std::u16string key = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Office";
    EXPECT_EQ(RegText(key, u"Printer Driver"), u"ZE-RUV Printer");
    // A queue added without a port is stored on LPT1:, with winprint and RAW as its print
    // processor and datatype.
    EXPECT_EQ(RegText(key, u"Port"), u"LPT1:");
    EXPECT_EQ(RegText(key, u"Print Processor"), u"winprint");
    EXPECT_EQ(RegText(key, u"Datatype"), u"RAW");

    std::string out = (machine_.root() / "listed.txt").string();
    // A separately built program lists the queues into a file under the machine's root, so another
    // process must see "Office".
    EXPECT_EQ(RunBuiltProgram("spooler_list_printers", {out}), 0);
    EXPECT_EQ(ReadHostFile(out), "Office\n");
}

TEST_F(SpoolerPrinters, GetPrinterFollowsTheSizeProtocolAtEveryLevel) {
    for (DWORD level : {1u, 2u, 4u}) {
        SCOPED_TRACE(level);
        // Levels 1, 2 and 4 must each keep the size protocol; only level 2's fields are inspected.
        auto buffer = CheckSizeProtocol(
            [&](LPBYTE b, DWORD cb, LPDWORD needed) { return GetPrinterW(queue_, level, b, cb, needed); });
        if (level == 2) {
            const auto& info = As<PRINTER_INFO_2W>(buffer);
            EXPECT_EQ(std::u16string(info.pPrinterName), u"Office");
            EXPECT_EQ(std::u16string(info.pDriverName), u"ZE-RUV Printer");
            EXPECT_EQ(info.pServerName, nullptr);
            EXPECT_EQ(info.pDevMode, nullptr) << "no device mode without a plug-in";
            EXPECT_TRUE(info.Attributes & PRINTER_ATTRIBUTE_DEFAULT) << "the first queue becomes the default";
        }
    }
    // Level 8 with a stored device mode: the exact bytes come back.
    std::vector<BYTE> devmode(sizeof(DEVMODEW) + 12);
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = 12;
    dm->dmCopies = 7;
    devmode.back() = 0x5A;
    PRINTER_INFO_8W set{dm};
    ASSERT_TRUE(SetPrinterW(queue_, 8, reinterpret_cast<LPBYTE>(&set), 0));
    auto buffer = CheckSizeProtocol(
        [&](LPBYTE b, DWORD cb, LPDWORD needed) { return GetPrinterW(queue_, 8, b, cb, needed); });
    const auto* got = reinterpret_cast<const BYTE*>(As<PRINTER_INFO_8W>(buffer).pDevMode);
    ASSERT_NE(got, nullptr);
    // The returned device mode is compared over the full sizeof(DEVMODEW) + 12 bytes.
    EXPECT_EQ(std::vector<BYTE>(got, got + devmode.size()), devmode);
}

TEST_F(SpoolerPrinters, BadRequestsGetWindowsErrorsAndChangeNothing) {
    HANDLE h = nullptr;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(OpenPrinterW(u"No Such Queue", &h, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    // A queue name on another machine does not open; its last error is not checked.
    EXPECT_FALSE(OpenPrinterW(u"\\\\OTHER-PC\\Office", &h, nullptr));

    // Adding again, or with an unknown driver, port or processor.
    struct Case {
        const char16_t* name;
        const char16_t* driver;
        const char16_t* port;
        DWORD error;
    } cases[] = {
        {u"Office", u"ZE-RUV Printer", u"LPT1:", ERROR_PRINTER_ALREADY_EXISTS},
        {u"Other", u"Missing Driver", u"LPT1:", ERROR_UNKNOWN_PRINTER_DRIVER},
        {u"Other", u"ZE-RUV Printer", u"NOPORT:", ERROR_UNKNOWN_PORT},
        {u"Bad\\Name", u"ZE-RUV Printer", u"LPT1:", ERROR_INVALID_PRINTER_NAME},
        {u"", u"ZE-RUV Printer", u"LPT1:", ERROR_INVALID_PRINTER_NAME},
    };
    // Each refused add must return null with that case's error, and no queue may be created;
    // EnumNames confirms this below.
    for (const auto& c : cases) {
        SetLastError(0xdeadbeef);
        EXPECT_EQ(AddQueue(c.name, c.driver, c.port), nullptr);
        EXPECT_EQ(GetLastError(), c.error) << platform::ToUtf8(c.name);
    }
    EXPECT_EQ(EnumNames(), std::vector<std::u16string>{u"Office"});

    DWORD needed = 0;
    SetLastError(0xdeadbeef);
    // Level 3 is refused for queues with ERROR_INVALID_LEVEL.
    EXPECT_FALSE(GetPrinterW(queue_, 3, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));

    // A device mode whose size is not one: refused, the stored one stays.
    DEVMODEW bad{};
    // dmSize 1000 does not match DEVMODEW, so level 8 is refused with ERROR_INVALID_PARAMETER.
    bad.dmSize = 1000;
    PRINTER_INFO_8W set{&bad};
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(SetPrinterW(queue_, 8, reinterpret_cast<LPBYTE>(&set), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // Changing a queue needs administer rights.
    HANDLE user = nullptr;
    // Opened with no defaults, so writing data and deleting the queue are both refused with
    // ERROR_ACCESS_DENIED.
    ASSERT_TRUE(OpenPrinterW(u"Office", &user, nullptr));
    BYTE data[4] = {1, 2, 3, 4};
    EXPECT_EQ(SetPrinterDataW(user, u"Value", REG_BINARY, data, 4), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(DeletePrinter(user));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    // Closed handles.
    ASSERT_TRUE(ClosePrinter(user));
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(GetPrinterW(user, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // Closing the same handle twice fails the second time with ERROR_INVALID_HANDLE.
    EXPECT_FALSE(ClosePrinter(user));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(EnumNames(), std::vector<std::u16string>{u"Office"});
}

TEST_F(SpoolerPrinters, PrinterDataKeepsExactBytesAndTypes) {
    // Embedded zeros and 0xFF check that the bytes are kept exactly and not treated as text.
    const BYTE blob[] = {0, 1, 2, 0xFF, 0, 9};
    ASSERT_EQ(SetPrinterDataW(queue_, u"PrinterData", REG_BINARY, blob, sizeof blob),
              static_cast<DWORD>(ERROR_SUCCESS));
    const BYTE size[] = {6, 0, 0, 0};
    ASSERT_EQ(SetPrinterDataW(queue_, u"PrinterDataSize", REG_DWORD, size, 4),
              static_cast<DWORD>(ERROR_SUCCESS));

    DWORD type = 0, needed = 0;
    BYTE out[16] = {};
    // A 5-byte buffer for 6 bytes gives ERROR_MORE_DATA and reports 6 as needed.
    EXPECT_EQ(GetPrinterDataW(queue_, u"PrinterData", &type, out, 5, &needed),
              static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(needed, 6u);
    EXPECT_EQ(GetPrinterDataW(queue_, u"PrinterData", &type, out, sizeof out, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(std::vector<BYTE>(out, out + needed), std::vector<BYTE>(blob, blob + 6));
    EXPECT_EQ(GetPrinterDataW(queue_, u"PrinterDataSize", &type, out, 4, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(GetPrinterDataW(queue_, u"Missing", &type, out, 4, &needed),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Windows keeps it under the queue's PrinterDriverData key.
    HKEY h = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Office\\PrinterDriverData",
                            0, KEY_READ, &h),
              ERROR_SUCCESS);
    RegCloseKey(h);
}

TEST_F(SpoolerPrinters, DefaultPrinterAndDeletion) {
    ASSERT_NE(AddQueue(u"Second", u"ZE-RUV Printer"), nullptr);
    WCHAR name[64];
    // "Office" needs 6 units plus the terminator, so 3 fails and chars becomes 7.
    DWORD chars = 3;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(GetDefaultPrinterW(name, &chars));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(chars, 7u);
    chars = 64;
    ASSERT_TRUE(GetDefaultPrinterW(name, &chars));
    EXPECT_EQ(std::u16string(name), u"Office");
    // The name is matched in any case, but the default is then reported as the queue spells it,
    // "Second".
    ASSERT_TRUE(SetDefaultPrinterW(u"second"));
    chars = 64;
    ASSERT_TRUE(GetDefaultPrinterW(name, &chars));
    EXPECT_EQ(std::u16string(name), u"Second");
    EXPECT_FALSE(SetDefaultPrinterW(u"Nobody"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));

    HANDLE second = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(u"Second", &second, &all));
    // The default mark of a queue's record, whatever case the user's default
    // device names it in, and on no other queue.
    auto marked = [](HANDLE printer) {
        BYTE buffer[256] = {};
        DWORD needed = 0;
        return GetPrinterW(printer, 4, buffer, sizeof buffer, &needed) &&
               (reinterpret_cast<PRINTER_INFO_4W*>(buffer)->Attributes & PRINTER_ATTRIBUTE_DEFAULT) != 0;
    };
    // The part before the first comma of the Device value names the default; "SECOND" still marks
    // Second, and "Nobody" marks no queue.
    const std::pair<const char16_t*, bool> devices[] = {
        {u"Second,winspool,Ne00:", true}, {u"SECOND,winspool,Ne00:", true}, {u"Nobody,winspool,Ne00:", false}};
    for (const auto& [device, secondIsDefault] : devices) {
        SCOPED_TRACE(platform::ToUtf8(device));
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows", 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        std::u16string text = device;
        ASSERT_EQ(RegSetValueExW(key, u"Device", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * 2)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_EQ(marked(second), secondIsDefault);
        EXPECT_FALSE(marked(queue_));
    }
    // The deleted queue's handle stays open but now answers ERROR_INVALID_PRINTER_NAME.
    ASSERT_TRUE(DeletePrinter(second));
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(second, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    ClosePrinter(second);
    chars = 64;
    // The Device value last named "Nobody", which is not a queue, so no default exists.
    EXPECT_FALSE(GetDefaultPrinterW(name, &chars));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(EnumNames(), std::vector<std::u16string>{u"Office"});
}

TEST(SpoolerServer, EnumPrintersOfAnEmptyMachineAndTheServerHandle) {
    platform_testing::TempMachine machine;
    // Starting at 1 shows that a call with nothing to return succeeds and clears both counts to 0.
    DWORD needed = 1, count = 1;
    EXPECT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count));
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(count, 0u);
    HANDLE server = nullptr;
    PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    // A null name opens the server itself. GetPrinterW refuses that handle with
    // ERROR_INVALID_HANDLE, though closing it succeeds.
    ASSERT_TRUE(OpenPrinterW(nullptr, &server, &admin));
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(GetPrinterW(server, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(ClosePrinter(server));
}
