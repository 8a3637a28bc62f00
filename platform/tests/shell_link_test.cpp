/*
 * Tests the shell link object from outside and inside. Links are built through IShellLinkW and
 * written through IPersistFile, then checked four ways: by an outside reader run as a command, by
 * their exact leading bytes, by loading them back (including refused truncated and oversized
 * files), and by the COM setup rules. The fixture's SetUp creates the target file and the link's
 * folder on the host side and initializes COM, and TearDown balances that. Each test follows
 * newLink, then setters, then save, then Release.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform_testing/temp_machine.h"

using namespace platform;

namespace {

// SetUp writes a small file at this path, so the link names a program that exists on the machine.
constexpr const char16_t* kTarget = u"C:\\Program Files\\Zeruv\\Scan\\ScanApp.exe";
// SetUp creates this file's parent folder before any test saves here.
constexpr const char16_t* kLink = u"C:\\Users\\Public\\Desktop\\Scan 7306MF.lnk";

class ShellLinkTest : public ::testing::Test {
protected:
    // The machine member is constructed before SetUp runs, so HostPath already maps machine paths
    // into its host folder here.
    void SetUp() override {
        std::filesystem::create_directories(HostPath(kTarget).parent_path());
        std::ofstream(HostPath(kTarget)) << "program";
        std::filesystem::create_directories(HostPath(kLink).parent_path());
        // Every shell object creation below depends on this call; ShellCom shows that creation
        // without it fails with CO_E_NOTINITIALIZED.
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
    }
    void TearDown() override { CoUninitialize(); }

    // On failure this records a non-fatal failure and returns null. Tests that need the object go
    // on to ASSERT_NE on it.
    IShellLinkW* newLink() {
        IShellLinkW* link = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)),
                  S_OK);
        return link;
    }

    // A failing ASSERT here returns only from this helper, not from the test. The TRUE argument
    // makes the saved file the object's current file.
    void save(IShellLinkW* link, const char16_t* file) {
        IPersistFile* persist = nullptr;
        ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)), S_OK);
        ASSERT_EQ(persist->Save(file, TRUE), S_OK);
        persist->Release();
    }

    // This reads the whole host file as raw bytes and gives an empty vector when the file cannot
    // be opened.
    std::vector<std::uint8_t> bytesOf(const char16_t* file) {
        std::ifstream in(HostPath(file), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    platform_testing::TempMachine machine;
};

// The shell merges stderr into the captured text, so the reader's error messages are searched too.
// If the command cannot be started, the result is empty and the expectations that follow fail.
std::string RunLnkinfo(const std::filesystem::path& file) {
    std::string command = "lnkinfo '" + file.string() + "' 2>&1";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        // The loop keeps reading until fread returns 0, appending only the n bytes actually read
        // each time.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// Every field set here must show up in the outside reader's output after the save.
TEST_F(ShellLinkTest, OutsideReaderSeesWhatWeWrote) {
    IShellLinkW* link = newLink();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->SetPath(kTarget), S_OK);
    EXPECT_EQ(link->SetArguments(u"\"ZE-RUV 7306MF\""), S_OK);
    EXPECT_EQ(link->SetWorkingDirectory(u"C:\\Program Files\\Zeruv\\Scan\\"), S_OK);
    EXPECT_EQ(link->SetDescription(u"Scan application"), S_OK);
    EXPECT_EQ(link->SetIconLocation(u"C:\\Windows\\System32\\shell32.dll", 3), S_OK);
    save(link, kLink);
    link->Release();

    // SCOPED_TRACE attaches the reader's full output to any failure below.
    std::string info = RunLnkinfo(HostPath(kLink));
    SCOPED_TRACE(info);
    // Only the presence of each label and each value is checked, not which value sits under which
    // label.
    for (const char* expected :
         {"Local path", "C:\\Program Files\\Zeruv\\Scan\\ScanApp.exe", "Command line arguments",
          "\"ZE-RUV 7306MF\"", "Working directory", "C:\\Program Files\\Zeruv\\Scan\\", "Description",
          "Scan application", "Icon location", "C:\\Windows\\System32\\shell32.dll"})
        EXPECT_NE(info.find(expected), std::string::npos) << expected;
    // An outside reader that reports any problem prints "Error", and that fails this test.
    EXPECT_EQ(info.find("Error"), std::string::npos);
}

TEST_F(ShellLinkTest, HeaderAndLinkInfoBytesAreFixed) {
    IShellLinkW* link = newLink();
    // Return values are not checked here; the byte comparisons below catch any setter that did
    // nothing.
    link->SetPath(u"C:\\A.exe");
    link->SetShowCmd(SW_SHOWMAXIMIZED);
    save(link, u"C:\\a.lnk");
    link->Release();
    auto bytes = bytesOf(u"C:\\a.lnk");
    // Header: size, class id, flags (link info, unicode), then show command at 60.
    const std::vector<std::uint8_t> head = {0x4C, 0, 0, 0, 0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0,
                                            0,    0, 0, 0x46, 0x82, 0, 0, 0};
    // There must be at least the 0x4C-byte header plus the 0x24-byte link-info header before the
    // slices below are indexed.
    ASSERT_GE(bytes.size(), 0x4Cu + 0x24u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 24), head);
    EXPECT_EQ(bytes[60], SW_SHOWMAXIMIZED);
    // Link info: size 0x53, header 0x24, volume id and local path, volume at 0x24,
    // local path "C:\A.exe" at 0x35 and its UTF-16 form at 0x3F.
    const std::vector<std::uint8_t> info = {0x53, 0, 0, 0, 0x24, 0, 0, 0, 1,    0, 0, 0, 0x24, 0, 0, 0, 0x35, 0,
                                            0,    0, 0, 0, 0,    0, 0x3E, 0, 0, 0, 0x3F, 0, 0, 0, 0x51, 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 0x4C, bytes.begin() + 0x4C + 36), info);
    // The ANSI path spans 0x35 to 0x3D, which is 8 bytes, exactly the length of "C:\A.exe". Its
    // terminator is left out of the comparison.
    EXPECT_EQ(std::string(bytes.begin() + 0x4C + 0x35, bytes.begin() + 0x4C + 0x3D), "C:\\A.exe");
    // The terminal block ends the file.
    EXPECT_EQ(bytes.size(), 0x4Cu + 0x53u + 4u);
}

// Truncated or oversized files must fail to load and leave the object's earlier state untouched.
// The saved file must load back with its path and arguments intact.
TEST_F(ShellLinkTest, ReadsBackAndRefusesBrokenFiles) {
    IShellLinkW* link = newLink();
    link->SetPath(kTarget);
    link->SetArguments(u"-scan");
    save(link, kLink);
    link->Release();

    auto whole = bytesOf(kLink);
    // Cut inside the header, inside the link info and inside the arguments.
    std::vector<std::size_t> cuts = {10, 0x4C + 20, whole.size() - 6};
    for (std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        // Only the first cut bytes are written, and the same file is overwritten on each pass.
        std::ofstream(HostPath(u"C:\\cut.lnk"), std::ios::binary)
            .write(reinterpret_cast<const char*>(whole.data()), static_cast<std::streamsize>(cut));
        IShellLinkW* other = newLink();
        // Setting "kept" first lets the test show that a failed Load changes nothing already set
        // on the object.
        other->SetArguments(u"kept");
        IPersistFile* persist = nullptr;
        other->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist));
        EXPECT_EQ(persist->Load(u"C:\\cut.lnk", STGM_READ), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
        WCHAR args[64];
        other->GetArguments(args, 64);
        EXPECT_EQ(std::u16string(args), u"kept");
        persist->Release();
        other->Release();
    }
    // A file past the size limit is not read.
    std::vector<char> huge(2u << 20, 0);
    // The buffer is 2u << 20 = 2,097,152 bytes, and it starts with a valid link. The refusal
    // therefore comes from the size alone.
    std::copy(whole.begin(), whole.end(), huge.begin());
    std::ofstream(HostPath(u"C:\\huge.lnk"), std::ios::binary).write(huge.data(), static_cast<std::streamsize>(huge.size()));

    IShellLinkW* back = newLink();
    IPersistFile* persist = nullptr;
    back->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist));
    EXPECT_EQ(persist->Load(u"C:\\huge.lnk", STGM_READ), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
    // The same object that refused the huge file still loads a good file afterwards.
    ASSERT_EQ(persist->Load(kLink, STGM_READ), S_OK);
    WCHAR text[MAX_PATH];
    back->GetPath(text, MAX_PATH, nullptr, 0);
    EXPECT_EQ(std::u16string(text), kTarget);
    back->GetArguments(text, MAX_PATH);
    EXPECT_EQ(std::u16string(text), u"-scan");
    // Paths past MAX_PATH are refused.
    EXPECT_EQ(back->SetPath((u"C:\\" + std::u16string(300, u'a')).c_str()), E_INVALIDARG);
    persist->Release();
    back->Release();
}

// This test has no fixture, so it creates its own machine and controls COM setup by hand.
TEST(ShellCom, ObjectsNeedComAndFoldersHaveItemLists) {
    platform_testing::TempMachine machine;
    // The pointer starts non-null so that the check below shows the failed creation wrote null
    // into it.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, &object),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // A second initialization on the same thread answers S_FALSE but still counts. That is why
    // CoUninitialize is called twice at the end.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    IMalloc* malloc = nullptr;
    ASSERT_EQ(SHGetMalloc(&malloc), S_OK);
    LPITEMIDLIST desktop = nullptr;
    // The item list comes from the shell's allocator, so it is freed through the IMalloc obtained
    // above.
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOPDIRECTORY, &desktop), S_OK);
    WCHAR path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListW(desktop, path));
    std::u16string expected;
    KnownFolderPath(CSIDL_DESKTOPDIRECTORY, expected);
    EXPECT_EQ(std::u16string(path), expected);
    malloc->Free(desktop);
    CoUninitialize();
    CoUninitialize();
}

} // namespace
