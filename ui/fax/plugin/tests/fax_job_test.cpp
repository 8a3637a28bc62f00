// A whole fax job through the platform's GDI on the fax queue: FaxProps's
// document events start the address book (the recording program), tell the
// fax driver whether the job goes on, and report an oversized fax file
// through the fax monitor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fax_job_reader.h"
#include "fax_tables.h"
#include "faxprops_plugin_fixture.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/snapshot.h"
#include "platform/spooler_testing.h"
#include "platform/sync.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "platform/win_errors.h"

using namespace faxprops_plugin_test;

namespace {

const std::string kContactsLine = platform::ToUtf8(kContacts) + " -ZE-RUV Fax -";

// The script the user plays at a program's window, and what the program
// wrote back of it.
void ScriptUser(const std::u16string& program, const std::string& script) {
    const auto path = platform::TestUserScriptPath(program);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << script;
}

std::string UserResult(const std::u16string& program) {
    std::ifstream in(platform::TestUserResultPath(program));
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pages of a little-endian TIFF file: the chain of its image directories.
int TiffPages(const std::vector<std::uint8_t>& tiff) {
    auto u16 = [&](std::size_t at) { return at + 2 <= tiff.size() ? tiff[at] | tiff[at + 1] << 8 : 0; };
    auto u32 = [&](std::size_t at) {
        return at + 4 <= tiff.size() ? static_cast<std::uint32_t>(u16(at)) | static_cast<std::uint32_t>(u16(at + 2)) << 16
                                     : 0u;
    };
    if (tiff.size() < 8 || tiff[0] != 'I' || tiff[1] != 'I')
        return 0;
    int pages = 0;
    for (std::uint32_t at = u32(4); at != 0 && at + 2 <= tiff.size() && pages < 100; at = u32(at + 2 + 12 * u16(at)))
        ++pages;
    return pages;
}

std::vector<std::uint8_t> SpoolFile(int job) {
    std::string bytes = fax_test::ReadFile(platform::SpoolFilePathOf(static_cast<DWORD>(job)));
    return {bytes.begin(), bytes.end()};
}

class FaxJobTest : public FaxPropsPluginTest {
protected:
    ~FaxJobTest() override { unsetenv("ZERUV_TEST_TIFF_BYTES"); }

    // A portrait fax device mode asking a paper and a vertical resolution.
    static std::vector<BYTE> Devmode(short paper, short yResolution) {
        std::vector<BYTE> bytes(5064, 0);
        auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
        dm->dmSpecVersion = 0x401;
        dm->dmDriverVersion = 0x500;
        dm->dmSize = 220;
        dm->dmDriverExtra = 4844;
        dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_YRESOLUTION;
        dm->dmOrientation = DMORIENT_PORTRAIT;
        dm->dmPaperSize = paper;
        dm->dmYResolution = yResolution;
        return bytes;
    }
    HDC OpenDc(const std::vector<BYTE>& devmode = {}) {
        HDC dc = CreateDCW(nullptr, kQueue.c_str(), nullptr,
                           devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data()));
        EXPECT_NE(dc, nullptr) << GetLastError();
        return dc;
    }
    static int StartDocument(HDC dc) {
        DOCINFOW doc{sizeof(DOCINFOW), u"fax", nullptr, nullptr, 0};
        return StartDocW(dc, &doc);
    }
    static bool Page(HDC dc) {
        int w = GetDeviceCaps(dc, HORZRES);
        int h = GetDeviceCaps(dc, VERTRES);
        return StartPage(dc) > 0 && PatBlt(dc, w / 4, h / 4, w / 2, h / 2, BLACKNESS) && EndPage(dc) > 0;
    }
    // One page; the job id, and the result of EndDoc in `ended`.
    int PrintFax(int& ended, const std::vector<BYTE>& devmode = {}) {
        HDC dc = OpenDc(devmode);
        if (dc == nullptr)
            return 0;
        int job = StartDocument(dc);
        EXPECT_GT(job, 0);
        EXPECT_TRUE(Page(dc));
        ended = EndDoc(dc);
        DeleteDC(dc);
        return job;
    }
    bool JobExists(int job) {
        DWORD needed = 0;
        GetJobW(Open(), static_cast<DWORD>(job), 2, nullptr, 0, &needed);
        return needed != 0;
    }
    // Waits for the fax monitor, which nobody waits for, if it still runs.
    static void WaitForFaxWatch() {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
            if (platform::EqualsNoCase(entry.szExeFile, u"FaxWatch.exe")) {
                if (HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID)) {
                    WaitForSingleObject(process, INFINITE);
                    CloseHandle(process);
                }
            }
        }
        CloseHandle(snapshot);
    }

    platform_testing::ExplorerProcess shell_;
};

} // namespace

TEST_F(FaxJobTest, TheAddressBookRunsBeforeThePagesAndEveryExitCodeLetsTheFaxGo) {
    InstallRecordingCompanions();
    int jobs = 0;
    for (int code : {0, 2, -1}) {
        SCOPED_TRACE(code);
        CompanionExitsWith(code);
        int ended = 0;
        const int job = PrintFax(ended);
        ASSERT_GT(job, 0);
        EXPECT_GT(ended, 0);
        const std::vector<std::string> starts = CompanionStarts();
        ASSERT_EQ(starts.size(), static_cast<std::size_t>(++jobs));
        // The queue's default fax settings: fine resolution (1), A4 (0).
        EXPECT_EQ(starts.back(), kContactsLine + "1 -0 -" + std::to_string(job) + " -USB");
        EXPECT_NE(Trace().find("Set prefix [" + std::to_string(job) + "]to driver, extExcape return 1"),
                  std::string::npos);
        // The job stream is the fax driver's, with the recipient the address book left.
        faxread::FaxJobStream stream = faxread::ParseFaxJobStream(SpoolFile(job));
        EXPECT_EQ(stream.error, "");
        EXPECT_EQ(stream.Numbers(), std::vector<std::string>{"5551234"});
        EXPECT_FALSE(stream.tiff.empty());
    }
    EXPECT_EQ(Trace().find("Set cancel job"), std::string::npos);
}

// The real address book, as the logged-on user answers it.
TEST_F(FaxJobTest, TheAddressBookSendsTheFaxToTheNumberTheUserTyped) {
    platform_testing::InstallProgram("FaxContacts", kContacts);
    platform_testing::InstallProgram("faxcontacts/FaxContactsenus.dll",
                                     fax_test::kProgramDir + u"\\FaxContactsenus.dll");
    ScriptUser(kContacts, "dialog\ntype 1036 5550100\nclick 1029\n");
    int ended = 0;
    const int job = PrintFax(ended);
    ASSERT_GT(job, 0);
    EXPECT_GT(ended, 0);
    EXPECT_EQ(UserResult(kContacts), "") << "no message box, no dialog left unanswered";
    EXPECT_NE(Trace().find("FaxContacts return OK!"), std::string::npos);
    faxread::FaxJobStream stream = faxread::ParseFaxJobStream(SpoolFile(job));
    EXPECT_EQ(stream.error, "");
    EXPECT_EQ(stream.Numbers(), std::vector<std::string>{"5550100"});
    EXPECT_FALSE(stream.tiff.empty());
}

// The driver deletes the job at its first page; GDI tells the application
// so at that page, as Windows tells it of a deleted job, and ends the
// document itself.
TEST_F(FaxJobTest, TheUserCancellingTheAddressBookCancelsAndDeletesTheJob) {
    platform_testing::InstallProgram("FaxContacts", kContacts);
    ScriptUser(kContacts, "dialog\ntype 1036 5550100\nclick 2\n");
    HDC dc = OpenDc();
    ASSERT_NE(dc, nullptr);
    const int job = StartDocument(dc);
    ASSERT_GT(job, 0);
    ASSERT_GT(StartPage(dc), 0);
    SetLastError(0);
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    EXPECT_EQ(EndDoc(dc), SP_ERROR) << "no document left to end";
    DeleteDC(dc);
    EXPECT_NE(Trace().find("FaxContacts return Cancel!"), std::string::npos);
    EXPECT_FALSE(JobExists(job));
    EXPECT_TRUE(SpoolFile(job).empty());
}

TEST_F(FaxJobTest, TheJobsPaperAndResolutionReachTheAddressBookAsFaxIndexes) {
    InstallRecordingCompanions();
    int ended = 0;
    const int job = PrintFax(ended, Devmode(DMPAPER_LEGAL, 400));
    ASSERT_GT(job, 0);
    ASSERT_EQ(CompanionStarts().size(), 1u);
    EXPECT_EQ(CompanionStarts()[0], kContactsLine + "2 -2 -" + std::to_string(job) + " -USB");
}

// The cover the address book draws is the page FaxRender expects at every
// resolution and paper, whether or not the plug-in has its configuration
// file: the fax carries the cover and the page.
TEST_F(FaxJobTest, TheCoverArrivesAtEveryResolutionAndPaper) {
    platform_testing::InstallProgram("FaxContacts", kContacts);
    platform_testing::InstallProgram("faxcontacts/FaxContactsenus.dll",
                                     fax_test::kProgramDir + u"\\FaxContactsenus.dll");
    for (bool withConfiguration : {true, false}) {
        if (!withConfiguration)
            ASSERT_TRUE(DeleteFileW((fax_test::kProgramDir + u"\\FaxPropscfg.xml").c_str()));
        for (int paper = 0; paper < faxtables::kPaperCount; ++paper) {
            for (int resolution = 0; resolution < faxtables::kResolutionCount; ++resolution) {
                SCOPED_TRACE(testing::Message() << "configuration " << withConfiguration << ", paper " << paper
                                                << ", resolution " << resolution);
                fax_test::PutFile(fax_test::kMarker); // a fresh trace for each job
                // The number typed, the cover page ticked, Send.
                ScriptUser(kContacts, "dialog\ntype 1036 5550100\nclick 1047\nclick 1029\n");
                int ended = 0;
                const int job = PrintFax(ended, Devmode(faxtables::kFaxPaperIds[paper],
                                                        faxtables::kFaxResolutions[resolution].yResolution));
                ASSERT_GT(job, 0);
                EXPECT_GT(ended, 0);
                EXPECT_EQ(UserResult(kContacts), "");
                EXPECT_EQ(Trace().find("Cover file size not match!"), std::string::npos);
                faxread::FaxJobStream stream = faxread::ParseFaxJobStream(SpoolFile(job));
                EXPECT_EQ(stream.error, "");
                EXPECT_EQ(TiffPages(stream.tiff), 2) << "the cover and the page";
            }
        }
    }
}

// The job is deleted at the start of the document: its first page is refused
// as a deleted job's is.
TEST_F(FaxJobTest, AnAddressBookThatCannotStartCancelsAndDeletesTheJob) {
    // No FaxContacts.exe in the driver folder.
    HDC dc = OpenDc();
    ASSERT_NE(dc, nullptr);
    const int job = StartDocument(dc);
    ASSERT_GT(job, 0);
    SetLastError(0);
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    EXPECT_EQ(EndDoc(dc), SP_ERROR) << "no document left to end";
    DeleteDC(dc);
    EXPECT_NE(Trace().find("Set cancel job to driver, extExcape return 1"), std::string::npos);
    EXPECT_FALSE(JobExists(job));
    EXPECT_TRUE(SpoolFile(job).empty());
}

TEST_F(FaxJobTest, AStartWithoutAJobIdCancelsInTheDriverAndLeavesTheJobAlone) {
    InstallRecordingCompanions();
    HDC dc = OpenDc();
    ASSERT_NE(dc, nullptr);
    const int job = StartDocument(dc);
    ASSERT_GT(job, 0);
    const std::int32_t id = job;
    for (ULONG bytes : {0u, 3u}) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(exports_.documentEvent(Open(), dc, DOCUMENTEVENT_STARTDOCPOST, bytes,
                                         bytes == 0 ? nullptr : const_cast<std::int32_t*>(&id), 0, nullptr),
                  DOCUMENTEVENT_SUCCESS);
    }
    EXPECT_EQ(CompanionStarts().size(), 1u) << "only the real start ran the address book";
    EXPECT_NE(Trace().find("Set cancel job to driver, extExcape return 1"), std::string::npos);
    EXPECT_TRUE(JobExists(job));
    AbortDoc(dc);
    DeleteDC(dc);
}

// The TIFF library stand-in writes a fax file of the size a test names.
class FaxMonitorTest : public FaxJobTest {
protected:
    FaxMonitorTest() { tiffLibrary_ = "sizedTiffLib.so"; }
};

TEST_F(FaxMonitorTest, StartsOnlyWhenTheFaxFileWasTooLarge) {
    InstallRecordingCompanions();
    int ended = 0;
    setenv("ZERUV_TEST_TIFF_BYTES", "12582912", 1);
    ASSERT_GT(PrintFax(ended), 0);
    EXPECT_GT(ended, 0);
    EXPECT_EQ(CompanionStarts().size(), 1u) << "a fax within the limit starts no monitor";

    setenv("ZERUV_TEST_TIFF_BYTES", "12582913", 1);
    ASSERT_GT(PrintFax(ended), 0);
    WaitForFaxWatch();
    const std::vector<std::string> starts = CompanionStarts();
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[2], platform::ToUtf8(kWatch) + " -\"ZE-RUV Fax\" -49");
}

// The real monitor: the user reads why the fax did not go and does nothing
// more; the window, captioned with the printer's name, is then closed as
// Esc would close it.
TEST_F(FaxMonitorTest, AnOversizedFaxShowsTheMonitorsMessageToTheUser) {
    InstallRecordingCompanions();
    platform_testing::InstallProgram("FaxWatch", kWatch);
    platform_testing::InstallProgram("faxcomn/7306faxenus.dll", fax_test::kProgramDir + u"\\7306faxenus.dll");
    ScriptUser(kWatch, "dialog\nread 1000\n");
    setenv("ZERUV_TEST_TIFF_BYTES", "12582913", 1);
    int ended = 0;
    ASSERT_GT(PrintFax(ended), 0);
    WaitForFaxWatch();
    EXPECT_EQ(UserResult(kWatch), "read 1000 The fax file exceeds the size limit.\nunanswered ZE-RUV Fax\n");
    EXPECT_NE(Trace().find("call faxWatch with cmd: " + platform::ToUtf8(kWatch) + " -\"ZE-RUV Fax\" -49"),
              std::string::npos);
}
