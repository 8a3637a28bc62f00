#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/libraries.h"
#include "platform/processes.h"
#include "platform/spooler.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "platform_testing/programs.h"
#include "platform_testing/spooler_fixture.h"
#include "platform_testing/windows_baseline.h"
#include "setup_engine/self_delete.h"
#include "setup_engine/uninstall_printers.h"

using namespace engine_test;

namespace {

const std::u16string kDriverFolder = u"C:\\Windows\\System32\\spool\\drivers\\x64";

// Two models, the second's name a prefix of the first's, so that matching
// by prefix would list a queue twice and take in foreign look-alikes.
const char* const kConfig =
    "<SERTUP_INFO><MultiFunc><Type>1</Type></MultiFunc>"
    "<MODEL><Model_Info type='4'>ZE-RUV 7306MF</Model_Info><Model_Info type='4'>ZE-RUV</Model_Info></MODEL>"
    "<PriName><PriModel ID='ZE-RUV 7306MF'>ZE-RUV Test Printer</PriModel></PriName>"
    "<FaxName><FaxModel ID='ZE-RUV 7306MF'>ZE-RUV Test Fax</FaxModel></FaxName>"
    "<CreateFolder><TwainMutex>ZE-RUV Scan Mutex</TwainMutex><pushexe>\\Scan\\PushScan.exe</pushexe>"
    "<Folder><Dir>Vendor</Dir><Dir>Product</Dir></Folder></CreateFolder></SERTUP_INFO>";

std::vector<ModelEntry> Models(std::initializer_list<std::u16string> names) {
    std::vector<ModelEntry> models;
    for (const std::u16string& name : names) {
        ModelEntry entry{};
        std::copy(name.begin(), name.end(), entry.name);
        entry.type[0] = u'4';
        models.push_back(entry);
    }
    return models;
}

void AddDriver(const std::u16string& name) {
    PutFile(kDriverFolder + u"\\PrintRender.dll");
    PutFile(kDriverFolder + u"\\PrintProps.dll");
    ASSERT_TRUE(platform_testing::AddLevel3Driver(name, u"Windows x64", u"PrintRender.dll", u"PrintRender.dll",
                                                  u"PrintProps.dll", {}));
}

class UninstallControllerTest : public EngineTest {
protected:
    UninstallControllerTest() {
        EXPECT_EQ(platform_testing::LayBaselineWindows(), static_cast<DWORD>(ERROR_SUCCESS));
        LoadText(kConfig);
    }

    // The product's printer on two queues and its fax, a look-alike
    // driver beginning with a model name, and a foreign printer.
    void LayQueues() {
        for (const char16_t* driver : {u"ZE-RUV Test Printer", u"ZE-RUV Test Fax", u"ZE-RUV 7306MF Clone", u"Other"})
            ASSERT_NO_FATAL_FAILURE(AddDriver(driver));
        const struct {
            const char16_t *queue, *driver, *port;
        } queues[] = {
            {u"Office", u"ZE-RUV Test Printer", u"LPT1:"},  {u"Lab", u"ZE-RUV Test Printer", u"COM1:"},
            {u"Fax", u"ZE-RUV Test Fax", u"FILE:"},          {u"Clone", u"ZE-RUV 7306MF Clone", u"LPT1:"},
            {u"Foreign", u"Other", u"LPT1:"},
        };
        for (const auto& q : queues)
            ASSERT_EQ(platform_testing::AddQueue(q.queue, q.driver, q.port), static_cast<DWORD>(ERROR_SUCCESS));
    }

    const std::vector<ModelEntry> models_ = Models({u"ZE-RUV 7306MF", u"ZE-RUV"});
};

std::vector<std::u16string> QueueNames(const std::vector<UninstallPrinter>& printers) {
    std::vector<std::u16string> names;
    for (const UninstallPrinter& printer : printers)
        names.push_back(printer.queueName);
    return names;
}

// Each queue of the product's exact driver names once, with its port; the
// look-alike and the foreign queue are not listed; an empty model name
// lists nothing extra.
TEST_F(UninstallControllerTest, ListHoldsEachProductQueueOnce) {
    ASSERT_NO_FATAL_FAILURE(LayQueues());
    std::vector<ModelEntry> models = models_;
    models.push_back(Models({u""}).front());
    const std::vector<UninstallPrinter> listed = CollectPrinters(models);
    // The spooler lists its queues by name.
    EXPECT_EQ(QueueNames(listed), (std::vector<std::u16string>{u"Fax", u"Lab", u"Office"}));
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].portName, u"FILE:");
    EXPECT_EQ(listed[0].driverName, u"ZE-RUV Test Fax");
    EXPECT_EQ(listed[1].portName, u"COM1:");

    // The same-driver count decides whether the last queue's devices go.
    EXPECT_EQ(DriverOfQueue(listed, u"Lab"), u"ZE-RUV Test Printer");
    EXPECT_EQ(SameDriverCount(listed, DriverOfQueue(listed, u"Lab")), 2u);
    EXPECT_EQ(SameDriverCount(listed, DriverOfQueue(listed, u"Fax")), 1u);
    EXPECT_EQ(DriverOfQueue(listed, u"Clone"), u"");
}

TEST_F(UninstallControllerTest, DeleteOneNeedsTwoPrintersAndOneSelectedRow) {
    const struct {
        std::size_t listed, selected;
        bool enabled;
    } cases[] = {{1, 1, false}, {2, 0, false}, {2, 1, true}, {3, 2, false}, {0, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(CanDeleteOne(c.listed, c.selected), c.enabled) << c.listed << " " << c.selected;
}

// A job on a listed queue refuses Delete all; Delete one is refused only
// by a job on the chosen queue. The scan tool's mutex refuses either.
TEST_F(UninstallControllerTest, BusyPrinterOrScanToolRefusesTheUninstall) {
    ASSERT_NO_FATAL_FAILURE(LayQueues());
    const std::vector<UninstallPrinter> listed = CollectPrinters(models_);
    EXPECT_EQ(UninstallRefusal(listed, true, u""), 0u);

    HANDLE lab = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"Lab", &lab, nullptr));
    std::u16string document = u"report";
    DOC_INFO_1W doc{document.data(), nullptr, nullptr};
    ASSERT_NE(StartDocPrinterW(lab, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
    EXPECT_EQ(CountPrinterJobs(u"Lab"), 1u);
    EXPECT_EQ(CountPrinterJobs(u"No such queue"), 0u);
    EXPECT_EQ(UninstallRefusal(listed, true, u""), kPrinterBusyMessage);
    EXPECT_EQ(UninstallRefusal(listed, false, u"Lab"), kPrinterBusyMessage);
    EXPECT_EQ(UninstallRefusal(listed, false, u"Office"), 0u);
    EndDocPrinter(lab);
    ClosePrinter(lab);

    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"ZE-RUV Scan Mutex");
    ASSERT_NE(mutex, nullptr);
    EXPECT_TRUE(IsScanToolRunning());
    EXPECT_EQ(UninstallRefusal({}, true, u""), kScanToolBusyMessage);
    CloseHandle(mutex);
    EXPECT_FALSE(IsScanToolRunning());
    EXPECT_EQ(UninstallRefusal({}, true, u""), 0u);

    // The push-scan program running, found by its file name.
    platform_testing::InstallProgram("idle_program", u"C:\\Tools\\PushScan.exe");
    std::u16string line = u"C:\\Tools\\PushScan.exe";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(UninstallRefusal({}, true, u""), kScanToolBusyMessage);
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(UninstallRefusal({}, true, u""), 0u);

    // Only a multifunction model has a scan tool to wait for.
    LoadText("<SERTUP_INFO><MultiFunc><Type>0</Type></MultiFunc><CreateFolder><TwainMutex>ZE-RUV Scan Mutex"
             "</TwainMutex></CreateFolder></SERTUP_INFO>");
    mutex = CreateMutexW(nullptr, FALSE, u"ZE-RUV Scan Mutex");
    EXPECT_EQ(UninstallRefusal({}, true, u""), 0u);
    CloseHandle(mutex);
}

// The four lines byte for byte, with "%" doubled and the paths in the ANSI
// code page; a path the code page cannot hold gives no batch at all.
TEST(SelfDeleteBatchText, IsByteExact) {
    const struct {
        std::u16string program, batch;
        bool written;
        std::string bytes;
    } cases[] = {
        {u"C:\\Windows\\System32\\Vendor\\Uninstall.exe", u"C:\\Windows\\DelSelf.bat", true,
         ":pepeat \n del \"C:\\Windows\\System32\\Vendor\\Uninstall.exe\" \n"
         " if exist \"C:\\Windows\\System32\\Vendor\\Uninstall.exe\" goto pepeat \n"
         " del \"C:\\Windows\\DelSelf.bat\""},
        {u"C:\\50% Off\\%PATH%.exe", u"C:\\b%.bat", true,
         ":pepeat \n del \"C:\\50%% Off\\%%PATH%%.exe\" \n if exist \"C:\\50%% Off\\%%PATH%%.exe\" goto pepeat \n"
         " del \"C:\\b%%.bat\""},
        {u"C:\\Caf\u00e9\\u.exe", u"C:\\b.bat", true,
         ":pepeat \n del \"C:\\Caf\xe9\\u.exe\" \n if exist \"C:\\Caf\xe9\\u.exe\" goto pepeat \n del \"C:\\b.bat\""},
        {u"C:\\\u6253\u5370\\u.exe", u"C:\\b.bat", false, ""},
        {u"C:\\u.exe", u"C:\\\u0141\\b.bat", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.program));
        std::string text = "untouched";
        EXPECT_EQ(SelfDeleteBatchText(c.program, c.batch, text), c.written);
        if (c.written) {
            EXPECT_EQ(text, c.bytes);
        }
    }
    // The folders to remove come after the loop, before the batch goes.
    std::string text;
    ASSERT_TRUE(SelfDeleteBatchText(u"C:\\S\\V\\U\\u.exe", u"C:\\b.bat", text, {u"C:\\S\\V\\U", u"C:\\S\\V%"}));
    EXPECT_EQ(text, ":pepeat \n del \"C:\\S\\V\\U\\u.exe\" \n if exist \"C:\\S\\V\\U\\u.exe\" goto pepeat \n"
                    " rd \"C:\\S\\V\\U\" \n rd \"C:\\S\\V%%\" \n del \"C:\\b.bat\"");
}

std::string ReadAll(const std::u16string& path) {
    std::ifstream in(platform::HostPath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file already bearing the batch's name is neither opened nor changed:
// the batch takes another name.
TEST_F(UninstallControllerTest, BatchIsCreatedUnderAFreshName) {
    const std::u16string program = u"C:\\Windows\\System32\\Vendor\\Uninstall.exe";
    const std::u16string first = CreateSelfDeleteBatch(u"C:\\Windows", program);
    ASSERT_FALSE(first.empty());
    std::string expected;
    ASSERT_TRUE(SelfDeleteBatchText(program, first, expected));
    EXPECT_EQ(ReadAll(first), expected);

    // The clock has not moved: the same first name is tried again.
    DeleteFileW(first.c_str());
    PutFile(first, "planted");
    const std::u16string second = CreateSelfDeleteBatch(u"C:\\Windows", program);
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, first);
    EXPECT_EQ(ReadAll(first), "planted");
    ASSERT_TRUE(SelfDeleteBatchText(program, second, expected));
    EXPECT_EQ(ReadAll(second), expected);

    EXPECT_EQ(CreateSelfDeleteBatch(u"C:\\Windows", u"C:\\\u6253\u5370.exe"), u"");
    EXPECT_EQ(CreateSelfDeleteBatch(u"C:\\No such folder", program), u"");
}

// The batch lies in the Windows folder and starts hidden, and the program
// file is no longer read-only, or the batch's loop would never end.
TEST_F(UninstallControllerTest, SelfDeleteStartsHiddenOnAWritableProgramFile) {
    WCHAR program[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
    PutFile(program, "program");
    ASSERT_TRUE(SetFileAttributesW(program, FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(WriteSelfDeleteBatch());
    EXPECT_EQ(GetFileAttributesW(program) & FILE_ATTRIBUTE_READONLY, 0u);
    const std::vector<platform::ShellRequest> requests = platform::ShellRequests();
    ASSERT_FALSE(requests.empty());
    const platform::ShellRequest& run = requests.back();
    EXPECT_EQ(run.verb, u"open");
    EXPECT_EQ(run.showCommand, SW_HIDE);
    EXPECT_EQ(run.file.rfind(u"C:\\Windows\\DelSelf", 0), 0u) << Utf8(run.file);
    EXPECT_EQ(run.file.find(u'\\', 11), std::u16string::npos);
}

// The batch as the engine writes it, run by the machine's shell while the
// program runs: the program file stays until the program has ended, then
// the program file and the batch go. A "%" and blanks in the path reach the
// interpreter intact.
TEST_F(UninstallControllerTest, SelfDeleteBatchDeletesTheProgramOnceItHasEnded) {
    for (const std::u16string program : {u"C:\\Windows\\System32\\ZE-RUV\\7306\\Uninstall\\Uninstaller.exe",
                                          u"C:\\Windows\\System32\\ZE-RUV\\50% Off\\%PATH%.exe"}) {
        SCOPED_TRACE(Utf8(program));
        platform_testing::InstallProgram("idle_program", program);
        PROCESS_INFORMATION running{};
        ASSERT_TRUE(platform_testing::StartMachineProgram(program, running));
        const std::u16string batch = CreateSelfDeleteBatch(u"C:\\Windows", program);
        ASSERT_FALSE(batch.empty());
        ASSERT_GT(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", batch.c_str(), nullptr, nullptr, SW_HIDE)),
                  32);
        const std::vector<DWORD> interpreters = platform_testing::RunningProcesses(u"cmd.exe");
        ASSERT_EQ(interpreters.size(), 1u);
        HANDLE interpreter = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, interpreters[0]);
        ASSERT_NE(interpreter, nullptr);

        EXPECT_EQ(WaitForSingleObject(interpreter, 0), DWORD(WAIT_TIMEOUT)) << "it waits for the program";
        EXPECT_NE(GetFileAttributesW(program.c_str()), INVALID_FILE_ATTRIBUTES);
        TerminateProcess(running.hProcess, 0);
        EXPECT_EQ(WaitForSingleObject(running.hProcess, INFINITE), WAIT_OBJECT_0);
        CloseHandle(running.hThread);
        CloseHandle(running.hProcess);
        EXPECT_EQ(WaitForSingleObject(interpreter, INFINITE), WAIT_OBJECT_0);
        CloseHandle(interpreter);
        EXPECT_EQ(GetFileAttributesW(program.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetFileAttributesW(batch.c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

// The product folder lies strictly below the system directory by whole
// folders; Dir texts that would climb out or name another drive give none.
TEST_F(UninstallControllerTest, ProductFolderStaysBelowTheSystemDirectory) {
    const struct {
        const char* dirs;
        std::u16string expected;
    } cases[] = {
        {"<Dir>Vendor</Dir><Dir>Product</Dir>", u"C:\\Windows\\System32\\Vendor\\Product"},
        {"<Dir>\\Vendor</Dir><Dir>\\Product</Dir>", u"C:\\Windows\\System32\\Vendor\\Product"},
        {"", u""},
        {"<Dir>..</Dir>", u""},
        {"<Dir>\\..\\..\\Users</Dir>", u""},
        {"<Dir>Vendor\\..\\..</Dir>", u""},
        {"<Dir>D:\\Vendor</Dir>", u""},
        {"<Dir>Vendor\\*</Dir>", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dirs);
        LoadText(std::string("<SERTUP_INFO><CreateFolder><Folder>") + c.dirs + "</Folder></CreateFolder></SERTUP_INFO>");
        EXPECT_EQ(SystemProductFolder(), c.expected);
    }
}

TEST_F(UninstallControllerTest, ProductFolderGoesWithItsEmptyParents) {
    PutFile(u"C:\\Windows\\System32\\Vendor\\Product\\Uninstall\\texts.dll");
    PutFile(u"C:\\Windows\\System32\\keep.dll");
    EXPECT_TRUE(RemoveSystemProductFolder());
    EXPECT_EQ(GetFileAttributesW(u"C:\\Windows\\System32\\Vendor"), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(u"C:\\Windows\\System32\\keep.dll"), INVALID_FILE_ATTRIBUTES);

    LoadText("<SERTUP_INFO><CreateFolder><Folder><Dir>..</Dir></Folder></CreateFolder></SERTUP_INFO>");
    EXPECT_FALSE(RemoveSystemProductFolder());
    EXPECT_NE(GetFileAttributesW(u"C:\\Windows\\System32\\keep.dll"), INVALID_FILE_ATTRIBUTES);
}

} // namespace
