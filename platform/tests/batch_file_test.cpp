// The machine's batch interpreter and the shell that runs it, with the file
// rule it meets: a running program's file cannot be deleted.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/batch_file.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/win_errors.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"

namespace {

void PutFile(const std::u16string& path, const std::string& bytes) {
    std::ofstream(platform::HostPath(path), std::ios::binary) << bytes;
}
bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

PROCESS_INFORMATION Start(const std::u16string& program) {
    PROCESS_INFORMATION process{};
    EXPECT_TRUE(platform_testing::StartMachineProgram(program, process));
    return process;
}

void End(PROCESS_INFORMATION& process) {
    TerminateProcess(process.hProcess, 1);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, INFINITE), WAIT_OBJECT_0);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// Each batch runs on the same four files; what is left of them afterwards.
TEST(BatchFile, RunsLabelsGotoDelAndIfExist) {
    platform_testing::TempMachine machine;
    CreateDirectoryW(u"C:\\Work", nullptr);
    const struct {
        const char* name;
        std::string text;
        DWORD code;
        std::vector<std::u16string> left; // of a.txt, b.txt, 50%.txt, batch.bat
    } cases[] = {
        {"deletes quoted and plain names, then itself",
         ":again \n del \"C:\\Work\\a.txt\" \n if exist \"C:\\Work\\a.txt\" goto again \n del \"C:\\Work\\batch.bat\"\n"
         "del C:\\Work\\b.txt",
         0, {u"b.txt", u"50%.txt"}},
        {"doubled percent is one", "del \"C:\\Work\\50%%.txt\"", 0, {u"a.txt", u"b.txt", u"batch.bat"}},
        {"if not exist, carriage returns, case and an @",
         "@ECHO OFF\r\nIF NOT EXIST C:\\Work\\none.txt Del C:\\Work\\a.txt\r\nif exist C:\\Work\\none.txt del "
         "C:\\Work\\b.txt\r\n",
         0, {u"b.txt", u"50%.txt", u"batch.bat"}},
        {"goto skips, to a label with a colon and to the end",
         "goto :skip\ndel C:\\Work\\a.txt\n:skip\ndel C:\\Work\\b.txt\ngoto eof\ndel \"C:\\Work\\50%%.txt\"", 0,
         {u"a.txt", u"50%.txt", u"batch.bat"}},
        {"a missing label ends the batch", "goto nowhere\ndel C:\\Work\\a.txt", 1,
         {u"a.txt", u"b.txt", u"50%.txt", u"batch.bat"}},
        {"wildcards delete nothing; unknown commands pass", "del C:\\Work\\*.txt\nfrobnicate\ndel C:\\Work\\a.t?t\n"
         "rem del C:\\Work\\b.txt\ndel C:\\Work\\a.txt",
         0, {u"b.txt", u"50%.txt", u"batch.bat"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char16_t* name : {u"a.txt", u"b.txt", u"50%.txt"})
            PutFile(std::u16string(u"C:\\Work\\") + name, "x");
        PutFile(u"C:\\Work\\batch.bat", c.text);
        EXPECT_EQ(platform::RunBatchFile(u"C:\\Work\\batch.bat"), c.code);
        std::vector<std::u16string> left;
        for (const char16_t* name : {u"a.txt", u"b.txt", u"50%.txt", u"batch.bat"})
            if (Exists(std::u16string(u"C:\\Work\\") + name))
                left.push_back(name);
        EXPECT_EQ(left, c.left);
    }
    EXPECT_EQ(platform::RunBatchFile(u"C:\\Work\\missing.bat"), 1u);
}

// rd takes an empty folder only; a folder that holds anything stays, and
// the batch goes on.
TEST(BatchFile, RdRemovesOnlyEmptyFolders) {
    platform_testing::TempMachine machine;
    CreateDirectoryW(u"C:\\Work", nullptr);
    CreateDirectoryW(u"C:\\Work\\Empty", nullptr);
    CreateDirectoryW(u"C:\\Work\\Full", nullptr);
    PutFile(u"C:\\Work\\Full\\a.txt", "x");
    PutFile(u"C:\\Work\\batch.bat", "rd \"C:\\Work\\Full\"\nrmdir C:\\Work\\Empty\nrd /s C:\\Work\\Full\n"
                                     "rd C:\\Work\\None\ndel C:\\Work\\Full\\a.txt\nrd C:\\Work\\Full");
    EXPECT_EQ(platform::RunBatchFile(u"C:\\Work\\batch.bat"), 0u);
    EXPECT_FALSE(Exists(u"C:\\Work\\Empty"));
    EXPECT_FALSE(Exists(u"C:\\Work\\Full")) << "emptied by the batch, then removed";
    EXPECT_TRUE(Exists(u"C:\\Work\\batch.bat"));
}

// Windows keeps a running program's file: deleting it fails with access
// denied until the program has ended. Other executable files go.
TEST(BatchFile, ARunningProgramsFileCannotBeDeleted) {
    platform_testing::TempMachine machine;
    const std::u16string program = u"C:\\Tools\\Idle.exe", spare = u"C:\\Tools\\Spare.exe";
    platform_testing::InstallProgram("idle_program", program);
    platform_testing::InstallProgram("idle_program", spare);
    PROCESS_INFORMATION running = Start(program);
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(DeleteFileW(program.c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(DeleteFileW(u"c:\\TOOLS\\idle.EXE")) << "whatever the spelling";
    EXPECT_TRUE(Exists(program));
    EXPECT_TRUE(DeleteFileW(spare.c_str()));
    End(running);
    EXPECT_TRUE(DeleteFileW(program.c_str()));
    EXPECT_FALSE(Exists(program));
}

// The shell runs a batch through the command interpreter ("cmd.exe"), in a
// process of its own and as hidden as asked, in the folder given.
TEST(BatchFile, TheShellRunsABatchInAProcessOfItsOwn) {
    platform_testing::TempMachine machine;
    CreateDirectoryW(u"C:\\Work", nullptr);
    PutFile(u"C:\\Work\\a.txt", "x");
    PutFile(u"C:\\Work\\Clean.cmd", "del a.txt\r\ndel \"C:\\Work\\Clean.cmd\"\r\n");
    ASSERT_GT(reinterpret_cast<INT_PTR>(
                  ShellExecuteW(nullptr, u"open", u"Clean.cmd", nullptr, u"C:\\Work", SW_HIDE)),
              32);
    const std::vector<platform::ShellRequest> requests = platform::ShellRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().file, u"C:\\Work\\Clean.cmd");
    EXPECT_EQ(requests.back().showCommand, SW_HIDE);
    const std::vector<DWORD> interpreters = platform_testing::RunningProcesses(u"cmd.exe");
    ASSERT_EQ(interpreters.size(), 1u);
    HANDLE interpreter = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, interpreters[0]);
    ASSERT_NE(interpreter, nullptr);
    EXPECT_EQ(WaitForSingleObject(interpreter, INFINITE), WAIT_OBJECT_0);
    DWORD code = STILL_ACTIVE;
    EXPECT_TRUE(GetExitCodeProcess(interpreter, &code));
    EXPECT_EQ(code, 0u);
    CloseHandle(interpreter);
    EXPECT_FALSE(Exists(u"C:\\Work\\a.txt")) << "relative to the folder given";
    EXPECT_FALSE(Exists(u"C:\\Work\\Clean.cmd"));
}

} // namespace
