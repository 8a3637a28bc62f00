/*
 * Tests the loader against the test library that SetUp installs into each fresh machine under a
 * print driver path. That library's entry point appends each reason it is called with to
 * C:\dllmain.log, so entryCalls reads back the sequence of attach (1) and detach (0) calls. The
 * cases cover reference counting across loads and frees, module lookup without regard to case or
 * extension, the file name the loader reports, data-file loads, and files that are refused.
 */
#include <fstream>
#include <gtest/gtest.h>

#include "platform/libraries.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"

namespace {

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform_testing::InstallProgram("libdllmain_library.so", u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PrintRender.dll");
    }
    // Ends each logged line with ';', so an attach then a detach reads "1;0;"; a log that was
    // never written cannot be opened and reads as "".
    std::string entryCalls() {
        std::ifstream in(platform::HostPath(u"C:\\dllmain.log"));
        std::string all, line;
        while (std::getline(in, line))
            all += line + ";";
        return all;
    }
    // Members are constructed with the fixture, so the machine exists before SetUp installs into
    // it.
    platform_testing::TempMachine machine;
    // Spelled in other case and without the extension, yet the tests expect it to load the same
    // module as the full name.
    const char16_t* path = u"c:\\windows\\system32\\SPOOL\\drivers\\x64\\3\\printrender";
};

TEST_F(LibraryTest, EntryPointRunsOnFirstLoadAndLastFree) {
    HMODULE first = LoadLibraryW(path);
    ASSERT_NE(first, nullptr) << GetLastError();
    // A second load by another spelling returns the same handle and adds no attach call.
    HMODULE second = LoadLibraryExW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PrintRender.dll", nullptr, 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(entryCalls(), "1;");

    auto add = reinterpret_cast<int (*)(int, int)>(reinterpret_cast<void*>(GetProcAddress(first, "AddNumbers")));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    // Preset so that the check below shows GetProcAddress set the error itself.
    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetProcAddress(first, "Missing"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    // The module name matches without case, with or without ".dll".
    EXPECT_EQ(GetModuleHandleW(u"printrender.DLL"), first);
    EXPECT_EQ(GetModuleHandleW(u"PrintRender"), first);

    const std::u16string full = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PrintRender.dll";
    // Filled with 'x' so that a missing terminator would show in the comparison.
    std::vector<WCHAR> buffer(full.size() + 1, u'x');
    EXPECT_EQ(GetModuleFileNameW(first, buffer.data(), DWORD(buffer.size())), full.size());
    EXPECT_EQ(std::u16string(buffer.data()), full);
    SetLastError(0);
    // With a buffer of exactly full.size() chars, the call returns the buffer size, sets
    // ERROR_INSUFFICIENT_BUFFER and writes full.size() - 1 chars plus a terminator.
    EXPECT_EQ(GetModuleFileNameW(first, buffer.data(), DWORD(full.size())), full.size());
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::u16string(buffer.data()), full.substr(0, full.size() - 1));

    // Two loads hold two references: freeing one leaves the module loaded with no detach.
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_EQ(entryCalls(), "1;");
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(entryCalls(), "1;0;");
    EXPECT_EQ(GetModuleHandleW(u"PrintRender.dll"), nullptr);
    SetLastError(0xdeadbeef);
    // Once the count reaches zero the handle is no longer valid.
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    // A new load after the last free attaches again.
    HMODULE again = LoadLibraryW(path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(entryCalls(), "1;0;1;");
    FreeLibrary(again);
}

TEST_F(LibraryTest, TheLoaderReportsTheNameAsItLiesOnDisk) {
    // A second copy under a non-ASCII path checks that case is folded beyond ASCII letters.
    platform_testing::InstallProgram("libdllmain_library.so", u"C:\\Bibliothèque\\Zoë.dll");
    struct Case {
        const char16_t* loaded;
        const char16_t* reported;
    } cases[] = {
        {u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PrintRender.dll",
         u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PrintRender.dll"},
        {u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PRINTRENDER.dll",
         u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PrintRender.dll"},
        {u"C:\\WINDOWS\\System32\\spool\\drivers\\x64\\3\\PrintRender.dll",
         u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PrintRender.dll"},
        {u"c:\\Windows\\System32\\spool\\drivers\\x64\\3\\PrintRender.dll",
         u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PrintRender.dll"},
        {u"C:\\Bibliothèque\\Zoë.dll", u"C:\\Bibliothèque\\Zoë.dll"},
        {u"C:\\BIBLIOTHÈQUE\\zoë.dll", u"C:\\Bibliothèque\\Zoë.dll"},
    };
    // Each spelling, whatever the case of the folder or file part, reports the case stored on
    // disk.
    for (const Case& c : cases) {
        HMODULE module = LoadLibraryW(c.loaded);
        ASSERT_NE(module, nullptr) << GetLastError();
        WCHAR name[MAX_PATH] = {};
        EXPECT_GT(GetModuleFileNameW(module, name, MAX_PATH), 0u);
        EXPECT_EQ(std::u16string(name), c.reported) << platform::ToUtf8(c.loaded);
        EXPECT_TRUE(FreeLibrary(module));
    }
}

TEST_F(LibraryTest, DataFileLoadRunsNoCode) {
    // A data-file load runs no entry point, exports nothing and is not found by module name.
    HMODULE data = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(entryCalls(), "");
    EXPECT_EQ(GetProcAddress(data, "AddNumbers"), nullptr);
    EXPECT_EQ(GetModuleHandleW(u"PrintRender.dll"), nullptr);
    EXPECT_TRUE(FreeLibrary(data));
    EXPECT_EQ(entryCalls(), "");
}

TEST_F(LibraryTest, FilesThatAreNoLibrariesAreRefused) {
    auto text = platform::HostPath(u"C:\\Lib\\notes.dll");
    std::filesystem::create_directories(text.parent_path());
    // The file exists but is plain text, so it is refused as a bad format rather than as missing.
    std::ofstream(text) << "plain text";
    struct Case {
        const char16_t* name;
        DWORD error;
    } cases[] = {{u"C:\\Lib\\notes.dll", ERROR_BAD_EXE_FORMAT},
                 {u"C:\\Lib\\missing.dll", ERROR_MOD_NOT_FOUND},
                 {u"missing", ERROR_MOD_NOT_FOUND}};
    for (auto& c : cases) {
        SetLastError(0xdeadbeef);
        EXPECT_EQ(LoadLibraryW(c.name), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
        // Data-file loads refuse the same names.
        EXPECT_EQ(LoadLibraryExW(c.name, nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    }
    WCHAR own[MAX_PATH];
    // A null module stands for the running program; its name is known and its handle is the same
    // on each call.
    EXPECT_GT(GetModuleFileNameW(nullptr, own, MAX_PATH), 0u);
    EXPECT_EQ(GetModuleHandleW(nullptr), GetModuleHandleW(nullptr));
}

} // namespace
