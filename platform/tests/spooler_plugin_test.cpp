#include <optional>

#include "platform/libraries.h"
#include "platform/machine_batch.h"
#include "platform/printer_interface.h"
#include "platform/registry.h"
#include "platform/spooler_testing.h"
#include "platform/text.h"
#include "platform_testing/spooler_fixture.h"
#include "spooler_test_support.h"

using namespace spooler_test;

namespace {

class SpoolerPlugin : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(AddDriver(u"ZE-RUV Printer", u"TestProps.dll", true));
        queue_ = AddQueue(u"Office", u"ZE-RUV Printer");
        ASSERT_NE(queue_, nullptr);
        module_ = LoadLibraryW((kDriverDir + u"\\3\\TestProps.dll").c_str());
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        ClosePrinter(queue_);
        FreeLibrary(module_);
    }
    std::string Log() {
        auto log = reinterpret_cast<const char* (*)()>(
            reinterpret_cast<void (*)()>(GetProcAddress(module_, "TestPluginLog")));
        return log ? log() : "<no log>";
    }
    // Adds a queue of the test driver while `during` runs in its initialize event.
    HANDLE AddQueueDuringEvent(const std::u16string& name, void (*during)(LPWSTR)) {
        auto hook = reinterpret_cast<void (*)(void (*)(LPWSTR))>(
            reinterpret_cast<void (*)()>(GetProcAddress(module_, "TestPluginSetEventHook")));
        EXPECT_NE(hook, nullptr);
        if (!hook)
            return nullptr;
        hook(during);
        HANDLE added = AddQueue(name, u"ZE-RUV Printer");
        hook(nullptr);
        return added;
    }
    void ClearLog() {
        auto clear = reinterpret_cast<void (*)()>(GetProcAddress(module_, "TestPluginClearLog"));
        clear();
    }
    platform_testing::TempMachine machine_;
    HANDLE queue_ = nullptr;
    HMODULE module_ = nullptr;
};

} // namespace

TEST_F(SpoolerPlugin, AddingAQueueRunsTheInitializeEventAndTheDefaultDeviceModeComesFromTheDriver) {
    EXPECT_NE(Log().find("DrvPrinterEvent printer=Office event=3\n"), std::string::npos) << Log();
    auto buffer = CheckSizeProtocol(
        [&](LPBYTE b, DWORD cb, LPDWORD needed) { return GetPrinterW(queue_, 2, b, cb, needed); });
    const DEVMODEW* dm = As<PRINTER_INFO_2W>(buffer).pDevMode;
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(dm->dmDriverExtra, 80);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(dm)[sizeof(DEVMODEW) + 79], 0xAB);
    EXPECT_NE(Log().find("DrvConvertDevMode printer=Office mode=4\n"), std::string::npos);
}

TEST_F(SpoolerPlugin, AReadOfAQueueAsksTheDriverForItsDefaultDeviceModeOnce) {
    // The record is measured, then filled: the driver's default (its size
    // query and its fill) is asked once per read, for one queue or a list.
    auto conversions = [&] {
        std::string log = Log();
        std::size_t count = 0;
        for (std::size_t at = log.find("DrvConvertDevMode"); at != std::string::npos;
             at = log.find("DrvConvertDevMode", at + 1))
            ++count;
        return count;
    };
    std::vector<BYTE> buffer(64 * 1024);
    DWORD needed = 0, returned = 0;
    for (DWORD level : {2u, 8u}) {
        ClearLog();
        ASSERT_TRUE(GetPrinterW(queue_, level, buffer.data(), static_cast<DWORD>(buffer.size()), &needed));
        EXPECT_EQ(conversions(), 2u) << "level " << level << ":\n" << Log();
    }
    ClearLog();
    ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(),
                              static_cast<DWORD>(buffer.size()), &needed, &returned));
    EXPECT_EQ(returned, 1u);
    EXPECT_EQ(conversions(), 2u) << Log();
}

TEST_F(SpoolerPlugin, DuringAPrinterEventTheDriverDefaultIsAskedAgainOnlyOnceTheQueueChanged) {
    // The plug-in reads the new queue's default (levels 2 and 8), writes
    // queue data, reads it again, then stores the queue's own default and
    // reads that: the reads between two writes share one answer of the
    // driver, and every write that can change it is seen. A default that
    // reads no queue data outlives the data write; one that does is asked
    // again. The same inside a write batch, as an install adds its queues.
    auto probe = reinterpret_cast<void (*)(BOOL)>(GetProcAddress(module_, "TestPluginProbeEvents"));
    auto follows = reinterpret_cast<void (*)(BOOL)>(GetProcAddress(module_, "TestPluginDefaultFollowsData"));
    ASSERT_NE(probe, nullptr);
    ASSERT_NE(follows, nullptr);
    struct Case {
        const char* name;
        bool followsData, batch;
        const char* copies;
        std::size_t asked; // a size query and a fill per answer
    };
    const Case cases[] = {
        {"Follows", true, false, "1 1 7 7 9", 4},
        {"Fixed", false, false, "1 1 1 1 9", 2},
        {"FollowsBatched", true, true, "1 1 7 7 9", 4},
        {"FixedBatched", false, true, "1 1 1 1 9", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        probe(TRUE);
        follows(c.followsData);
        HANDLE added = nullptr;
        {
            std::optional<platform::MachineWriteBatch> batch;
            if (c.batch)
                batch.emplace();
            added = AddQueue(platform::ToUtf16(c.name), u"ZE-RUV Printer");
        }
        probe(FALSE);
        follows(TRUE);
        ASSERT_NE(added, nullptr);
        std::string log = Log();
        EXPECT_NE(log.find(std::string("event read copies ") + c.copies + "\n"), std::string::npos) << log;
        std::size_t asked = 0;
        for (std::size_t at = log.find("DrvConvertDevMode"); at != std::string::npos;
             at = log.find("DrvConvertDevMode", at + 1))
            ++asked;
        EXPECT_EQ(asked, c.asked) << log;

        // What the event stored stays.
        auto buffer = CheckSizeProtocol(
            [&](LPBYTE b, DWORD cb, LPDWORD needed) { return GetPrinterW(added, 8, b, cb, needed); });
        ASSERT_NE(As<PRINTER_INFO_8W>(buffer).pDevMode, nullptr);
        EXPECT_EQ(As<PRINTER_INFO_8W>(buffer).pDevMode->dmCopies, 9);
        ClosePrinter(added);
    }
}

TEST_F(SpoolerPlugin, TheAddedQueueAsTheEventReadsItIsTheRecordStored) {
    // The event starts from the record the add has just written: it must
    // read as the stored record reads afterwards, default flag included.
    auto probe = reinterpret_cast<void (*)(BOOL)>(GetProcAddress(module_, "TestPluginProbeEvents"));
    auto describe = reinterpret_cast<const char* (*)(HANDLE)>(
        reinterpret_cast<void (*)()>(GetProcAddress(module_, "TestPluginDescribeQueue")));
    ASSERT_NE(probe, nullptr);
    ASSERT_NE(describe, nullptr);
    struct Case {
        std::u16string name, defaultDevice;
        const char16_t* datatype;
        DWORD attributes, priority;
        bool isDefault;
    };
    const Case cases[] = {
        {u"Second", u"", u"NT EMF 1.008", PRINTER_ATTRIBUTE_SHARED, 3, false},
        // Written by the add's caller: no datatype becomes RAW, no priority 1,
        // and the default bit is the spooler's to give.
        {u"Plain", u"", nullptr, PRINTER_ATTRIBUTE_DEFAULT, 0, false},
        // A default left naming a queue of that name makes the new one the default.
        {u"Named", u"named,winspool,Ne00:", nullptr, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.name));
        if (!c.defaultDevice.empty()) {
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER,
                                      u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows", 0, nullptr,
                                      0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            ASSERT_EQ(RegSetValueExW(key, u"Device", 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(c.defaultDevice.c_str()),
                                     static_cast<DWORD>((c.defaultDevice.size() + 1) * 2)),
                      ERROR_SUCCESS);
            RegCloseKey(key);
        }
        std::u16string name = c.name, driver = u"ZE-RUV Printer", port = u"LPT1:", proc = u"winprint",
                       share = u"share", comment = u"a comment", location = u"hall";
        std::u16string datatype = c.datatype ? c.datatype : u"";
        PRINTER_INFO_2W info{};
        info.pPrinterName = name.data();
        info.pShareName = share.data();
        info.pDriverName = driver.data();
        info.pPortName = port.data();
        info.pPrintProcessor = proc.data();
        info.pComment = comment.data();
        info.pLocation = location.data();
        info.pDatatype = c.datatype ? datatype.data() : nullptr;
        info.Attributes = c.attributes;
        info.Priority = c.priority;
        ClearLog();
        probe(TRUE);
        HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        probe(FALSE);
        ASSERT_NE(added, nullptr);
        std::string stored = describe(added);
        EXPECT_NE(Log().find("event read record " + stored + "\n"), std::string::npos) << stored << "\n"
                                                                                       << Log();
        auto buffer = CheckSizeProtocol(
            [&](LPBYTE b, DWORD cb, LPDWORD needed) { return GetPrinterW(added, 2, b, cb, needed); });
        EXPECT_EQ((As<PRINTER_INFO_2W>(buffer).Attributes & PRINTER_ATTRIBUTE_DEFAULT) != 0, c.isDefault);
        ClosePrinter(added);
    }
}

namespace {

// Installs the queue's driver again with another library, then reads the
// queue's default as the plug-in would.
void ReinstallDriverDuringEvent(LPWSTR printer) {
    AddDriver(u"ZE-RUV Printer", u"OtherProps.dll", true);
    HANDLE queue = nullptr;
    if (!OpenPrinterW(printer, &queue, nullptr))
        return;
    std::vector<BYTE> buffer(64 * 1024);
    DWORD needed = 0;
    GetPrinterW(queue, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed);
    ClosePrinter(queue);
}

} // namespace

TEST_F(SpoolerPlugin, AnEventCallsTheLibraryItsQueueHasNowWhenTheDriverChangesMeanwhile) {
    // The event finds its queue's library once; the driver installed again
    // with another library is called from then on.
    HANDLE added = AddQueueDuringEvent(u"Moved", ReinstallDriverDuringEvent);
    ASSERT_NE(added, nullptr);
    ClosePrinter(added);
    HMODULE other = LoadLibraryW((kDriverDir + u"\\3\\OtherProps.dll").c_str());
    ASSERT_NE(other, nullptr);
    auto log = reinterpret_cast<const char* (*)()>(
        reinterpret_cast<void (*)()>(GetProcAddress(other, "TestPluginLog")));
    ASSERT_NE(log, nullptr);
    std::string shown = log();
    FreeLibrary(other);
    EXPECT_NE(shown.find("DrvConvertDevMode printer=Moved mode=4\n"), std::string::npos) << shown;
    EXPECT_EQ(Log().find("DrvConvertDevMode printer=Moved"), std::string::npos) << Log();
}

namespace {

// What a plug-in's opens of its own queue, by another case of its name,
// showed during the event: before and after the queue was deleted.
std::string g_opened;

std::string OpenedName(const std::u16string& name) {
    HANDLE queue = nullptr;
    SetLastError(0xdeadbeef);
    if (!OpenPrinterW(name.c_str(), &queue, nullptr))
        return "error " + std::to_string(GetLastError());
    std::vector<BYTE> buffer(64 * 1024);
    DWORD needed = 0;
    std::string shown = "failed";
    if (GetPrinterW(queue, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed))
        shown = platform::ToUtf8(reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pPrinterName);
    ClosePrinter(queue);
    return shown;
}

void OpenDeleteAndOpenAgainDuringEvent(LPWSTR printer) {
    std::u16string upper = printer;
    for (char16_t& c : upper)
        c = static_cast<char16_t>(c >= u'a' && c <= u'z' ? c - 32 : c);
    g_opened = OpenedName(upper) + ";";
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE queue = nullptr;
    if (OpenPrinterW(printer, &queue, &all)) {
        DeletePrinter(queue);
        // The handle that deleted it now names no queue.
        DWORD value = 1;
        g_opened += std::to_string(SetPrinterDataW(queue, u"After", REG_DWORD,
                                                   reinterpret_cast<const BYTE*>(&value), sizeof value)) +
                    ";";
        ClosePrinter(queue);
    }
    g_opened += OpenedName(upper);
}

} // namespace

TEST_F(SpoolerPlugin, DuringItsEventAQueueOpensUnderItsStoredNameUntilItIsDeleted) {
    HANDLE added = AddQueueDuringEvent(u"Annex", OpenDeleteAndOpenAgainDuringEvent);
    if (added)
        ClosePrinter(added);
    const std::string gone = std::to_string(ERROR_INVALID_PRINTER_NAME);
    EXPECT_EQ(g_opened, "Annex;" + gone + ";error " + gone);
}

TEST_F(SpoolerPlugin, DocumentPropertiesReachesTheDeviceModeQuery) {
    ClearLog();
    std::u16string name = u"Office";
    LONG size = DocumentPropertiesW(nullptr, queue_, name.data(), nullptr, nullptr, 0);
    EXPECT_EQ(size, 300);
    std::vector<BYTE> in(300), out(300);
    auto* input = reinterpret_cast<DEVMODEW*>(in.data());
    input->dmSize = sizeof(DEVMODEW);
    input->dmFields = DM_COPIES;
    input->dmCopies = 5;
    EXPECT_EQ(DocumentPropertiesW(nullptr, queue_, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                  input, DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK);
    EXPECT_EQ(reinterpret_cast<DEVMODEW*>(out.data())->dmCopies, 5);
    EXPECT_EQ(Log(), "DrvDocumentPropertySheets cb=48 printer=Office mode=0 cbOut=0 in=-1 out=0\n"
                     "DrvDocumentPropertySheets cb=48 printer=Office mode=0 cbOut=0 in=-1 out=0\n"
                     "DrvDocumentPropertySheets cb=48 printer=Office mode=10 cbOut=300 in=5 out=1\n");
    SetLastError(0xdeadbeef);
    EXPECT_LT(DocumentPropertiesW(nullptr, queue_, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                  input, DM_IN_BUFFER | DM_OUT_BUFFER | DM_PROMPT),
              0);
    // A plug-in that refuses to build its property sheet: no sheet, an error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED));
    HANDLE closed = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"Office", &closed, nullptr));
    ClosePrinter(closed);
    EXPECT_LT(DocumentPropertiesW(nullptr, closed, name.data(), nullptr, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(SpoolerPlugin, DeviceCapabilitiesReachesTheExportWithItsArguments) {
    ClearLog();
    WORD papers[2] = {};
    DEVMODEW dm{};
    dm.dmSize = sizeof dm;
    dm.dmCopies = 3;
    EXPECT_EQ(DeviceCapabilitiesW(u"Office", u"LPT1:", DC_PAPERS, reinterpret_cast<LPWSTR>(papers), &dm), 2);
    EXPECT_EQ(papers[0], DMPAPER_A4);
    EXPECT_EQ(DeviceCapabilitiesW(u"Office", u"LPT1:", DC_BINS, nullptr, nullptr), -1);
    EXPECT_EQ(Log(), "DrvDeviceCapabilities handle=1 device=Office cap=2 output=1 devmode=3\n"
                     "DrvDeviceCapabilities handle=1 device=Office cap=6 output=0 devmode=-1\n");
    SetLastError(0xdeadbeef);
    EXPECT_EQ(DeviceCapabilitiesW(u"Nobody", u"LPT1:", DC_PAPERS, nullptr, nullptr), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

TEST_F(SpoolerPlugin, DocumentEventsQueryPrintAndUpgradeReachThePlugin) {
    std::u16string doc = u"Doc";
    DOC_INFO_1W info{doc.data(), nullptr, nullptr};
    DWORD job = StartDocPrinterW(queue_, 1, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(job, 0u);
    ClearLog();
    EXPECT_EQ(DocumentEvent(queue_, nullptr, DOCUMENTEVENT_STARTDOCPOST, sizeof job, &job, 0, nullptr),
              DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(Log(), "DrvDocumentEvent handle=1 event=13 job=" + std::to_string(job) + "\n");

    // A job the plug-in refuses is held with its message.
    std::vector<BYTE> devmode(300);
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = 80;
    dm->dmCopies = 99;
    JOB_INFO_2W set{};
    set.pDevMode = dm;
    ASSERT_TRUE(SetJobW(queue_, job, 2, reinterpret_cast<LPBYTE>(&set), 0));
    ASSERT_TRUE(EndDocPrinter(queue_));
    auto buffer = CheckSizeProtocol(
        [&](LPBYTE b, DWORD cb, LPDWORD needed) { return GetJobW(queue_, job, 2, b, cb, needed); });
    EXPECT_TRUE(As<JOB_INFO_2W>(buffer).Status & JOB_STATUS_BLOCKED_DEVQ);
    ASSERT_NE(As<JOB_INFO_2W>(buffer).pStatus, nullptr);
    EXPECT_EQ(std::u16string(As<JOB_INFO_2W>(buffer).pStatus), u"too many copies");

    ClearLog();
    ASSERT_TRUE(AddDriver(u"ZE-RUV Printer", u"TestProps.dll", true));
    EXPECT_NE(Log().find("DrvUpgradePrinter level=1 printer=Office\n"), std::string::npos) << Log();
}

TEST_F(SpoolerPlugin, ACallAfterTheDriverChangedReachesTheNewPlugin) {
    // Where a queue's plug-in lies is kept between calls while the machine
    // is unchanged; a driver added again with another plug-in is seen at once.
    std::u16string name = u"Office";
    EXPECT_EQ(DocumentPropertiesW(nullptr, queue_, name.data(), nullptr, nullptr, 0), 300);
    ASSERT_TRUE(AddDriver(u"ZE-RUV Printer", u"OtherProps.dll", true));
    HMODULE other = LoadLibraryW((kDriverDir + u"\\3\\OtherProps.dll").c_str());
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, module_);
    auto otherLog = reinterpret_cast<const char* (*)()>(
        reinterpret_cast<void (*)()>(GetProcAddress(other, "TestPluginLog")));
    ASSERT_NE(otherLog, nullptr);
    EXPECT_NE(std::string(otherLog()).find("DrvUpgradePrinter level=1 printer=Office\n"), std::string::npos)
        << otherLog();
    ClearLog();
    EXPECT_EQ(DocumentPropertiesW(nullptr, queue_, name.data(), nullptr, nullptr, 0), 300);
    EXPECT_EQ(Log(), "");
    EXPECT_NE(std::string(otherLog()).find("DrvDocumentPropertySheets cb=48 printer=Office"),
              std::string::npos)
        << otherLog();
    FreeLibrary(other);
}

TEST_F(SpoolerPlugin, TheSecurityContextCallsOfSpoolssPair) {
    ASSERT_TRUE(platform_testing::InstallSpoolerLibrary(platform_testing::BuildBinDir()));
    platform::spooler_testing::ClearImpersonationLog();
    HMODULE spoolss = LoadLibraryW(u"spoolss.dll");
    ASSERT_NE(spoolss, nullptr);
    auto revert = reinterpret_cast<HANDLE (*)()>(
        reinterpret_cast<void (*)()>(GetProcAddress(spoolss, "RevertToPrinterSelf")));
    auto impersonate = reinterpret_cast<BOOL (*)(HANDLE)>(
        reinterpret_cast<void (*)()>(GetProcAddress(spoolss, "ImpersonatePrinterClient")));
    ASSERT_TRUE(revert && impersonate);
    HANDLE token = revert();
    EXPECT_FALSE(platform::spooler_testing::ImpersonationPaired());
    EXPECT_TRUE(impersonate(token));
    EXPECT_TRUE(platform::spooler_testing::ImpersonationPaired());
    EXPECT_FALSE(impersonate(token)) << "a token serves once";
    EXPECT_FALSE(platform::spooler_testing::ImpersonationPaired());
    EXPECT_EQ(platform::spooler_testing::ImpersonationLog().size(), 3u);
    FreeLibrary(spoolss);
}

