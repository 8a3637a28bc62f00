// The fax road through the machine: a fax queue with FaxRender, tiffLib.dll
// in the driver directory's "3" folder and a fixture interface library that
// leaves the job's information and cover files at the start of each
// document; documents printed through GDI and by the print command; the fax
// job stream read back from the spool file.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fax_files.h"
#include "fax_job_files.h"
#include "fax_job_reader.h"
#include "fax_tables.h"
#include "platform/clock.h"
#include "platform/codepages.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/gdi_testing.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/spooler_testing.h"
#include "platform/win_errors.h"
#include "platform_testing/spooler_fixture.h"
#include "platform_testing/temp_machine.h"
#include "tiff_reader.h"

extern char** environ;

using namespace faxtest;
using namespace faxread;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr char16_t kQueue[] = u"ZE-RUV Fax";
constexpr char kWorkFolder[] = "C:\\Users\\User\\AppData\\Roaming\\DUREVE\\Fax\\";
constexpr char kTraceMarker[] = "C:\\Trace\\qvFaxLog.mark";
// 13 March 2019, 05:46:07.089: the job's TIFF file is "2019460789_<job id>".
constexpr SYSTEMTIME kClock{2019, 3, 3, 13, 5, 46, 7, 89};
constexpr ULONG kGetFileSizeOut = 101;

const std::vector<std::string> kNumbers{"5551234", "0044 20 7946 0000"};

std::filesystem::path Host(const std::string& windowsPath) {
    return platform::HostPath(platform::AnsiToWide(windowsPath));
}

Bytes ReadHost(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes SpoolFile(int job) { return ReadHost(platform::HostPath(platform::SpoolFilePathOf(static_cast<DWORD>(job)))); }

// A fax device mode: the public part and a zeroed private part, as the fax
// plug-in hands it to the driver.
std::vector<BYTE> FaxDevmode(int paper, int resolution) {
    std::vector<BYTE> bytes(220 + 4844, 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    std::u16string name(kQueue);
    name.copy(dm->dmDeviceName, name.size());
    dm->dmSpecVersion = 0x401;
    dm->dmDriverVersion = 0x500;
    dm->dmSize = 220;
    dm->dmDriverExtra = 4844;
    dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_YRESOLUTION;
    dm->dmOrientation = 1;
    dm->dmPaperSize = faxtables::kFaxPaperIds[paper];
    dm->dmYResolution = faxtables::kFaxResolutions[resolution].yResolution;
    return bytes;
}

// Runs a program of the build as another process of the machine.
int RunBuiltProgram(const std::string& name, std::vector<std::string> args) {
    std::string path = (platform_testing::BuildBinDir() / name).string();
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Bytes of a row of a decoded page: how many are all black, how many have ink.
std::pair<std::size_t, std::size_t> RowInk(const TiffPage& page, std::uint32_t row) {
    std::size_t bytes = page.width / 8;
    auto begin = page.bits.begin() + static_cast<std::ptrdiff_t>(row * bytes);
    auto end = begin + static_cast<std::ptrdiff_t>(bytes);
    return {static_cast<std::size_t>(std::count(begin, end, 0xFF)),
            static_cast<std::size_t>(bytes - static_cast<std::size_t>(std::count(begin, end, 0)))};
}
bool BlackRow(const TiffPage& page, std::uint32_t row) { return RowInk(page, row).first == page.width / 8; }
bool InkInRow(const TiffPage& page, std::uint32_t row) { return RowInk(page, row).second != 0; }

class FaxRoadTest : public testing::Test {
protected:
    FaxRoadTest() { platform::UseVirtualClock(kClock); }
    ~FaxRoadTest() override {
        platform::UseRealClock();
        unsetenv("ZERUV_TEST_TIFF_BYTES");
    }

    void InstallFaxQueue(const char* tiffLibrary = "tiffLib.so") {
        const std::filesystem::path bin = platform_testing::BuildBinDir();
        platform_testing::DriverAndQueue request;
        request.driverName = kQueue;
        request.driver = {bin / "FaxRender.so", u"FaxRender.dll"};
        request.data = {bin / "FaxRender.so", u"FaxRender.dat"};
        request.config = {bin / "FaxJobFixture.so", u"FaxJobFixture.dll"};
        request.dependent = {{bin / tiffLibrary, u"tiffLib.dll"}};
        request.queueName = kQueue;
        ASSERT_EQ(platform_testing::InstallDriverAndQueue(request), static_cast<DWORD>(ERROR_SUCCESS));
    }
    void Stage(bool cover, const std::vector<std::string>& numbers = kNumbers) {
        ASSERT_EQ(faxfixture::StageFaxJob(kQueue, {numbers, cover}), static_cast<DWORD>(ERROR_SUCCESS));
    }
    // HKLM "SOFTWARE\Quenlo" "faxtrace" naming an existing marker file.
    void TraceOn() {
        std::filesystem::create_directories(Host(kTraceMarker).parent_path());
        std::ofstream(Host(kTraceMarker)).close();
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quenlo", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        const char16_t folder[] = u"C:\\Trace\\";
        RegSetValueExW(key, u"faxtrace", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder), sizeof folder);
        RegCloseKey(key);
    }
    std::string TraceLog() {
        Bytes log = ReadHost(Host(kTraceMarker));
        return std::string(log.begin(), log.end());
    }

    HDC OpenDc(int paper = 0, int resolution = 1) {
        std::vector<BYTE> devmode = FaxDevmode(paper, resolution);
        return CreateDCW(nullptr, kQueue, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    }
    int StartDocument(HDC dc) {
        DOCINFOW doc{sizeof(DOCINFOW), u"fax", nullptr, nullptr, 0};
        return StartDocW(dc, &doc);
    }
    // A white page with a black box in its middle.
    static bool Page(HDC dc) {
        int w = GetDeviceCaps(dc, HORZRES);
        int h = GetDeviceCaps(dc, VERTRES);
        return StartPage(dc) > 0 && PatBlt(dc, w / 4, h / 4, w / 2, h / 2, BLACKNESS) && EndPage(dc) > 0;
    }
    // Prints `pages` pages; the result of EndDoc.
    int PrintDocument(int paper, int resolution, int pages, int& job) {
        HDC dc = OpenDc(paper, resolution);
        EXPECT_NE(dc, nullptr) << GetLastError();
        if (dc == nullptr) {
            return SP_ERROR;
        }
        job = StartDocument(dc);
        EXPECT_GT(job, 0);
        for (int i = 0; i < pages; ++i) {
            EXPECT_TRUE(Page(dc));
        }
        int ended = EndDoc(dc);
        DeleteDC(dc);
        return ended;
    }

    static std::string WorkFile(const std::string& name) { return kWorkFolder + name; }
    static std::string TiffName(int job) { return "2019460789_" + std::to_string(job); }
    // The pages the spooler counted for the job; 0 when there is no such job.
    static DWORD SpooledPages(int job) {
        HANDLE printer = nullptr;
        if (!OpenPrinterW(kQueue, &printer, nullptr)) {
            return 0;
        }
        DWORD needed = 0;
        GetJobW(printer, static_cast<DWORD>(job), 2, nullptr, 0, &needed);
        std::vector<BYTE> info(needed);
        const bool read = needed && GetJobW(printer, static_cast<DWORD>(job), 2, info.data(), needed, &needed);
        ClosePrinter(printer);
        return read ? reinterpret_cast<const JOB_INFO_2W*>(info.data())->TotalPages : 0;
    }
    static bool JobExists(int job) {
        HANDLE printer = nullptr;
        if (!OpenPrinterW(kQueue, &printer, nullptr)) {
            return false;
        }
        DWORD needed = 0;
        GetJobW(printer, static_cast<DWORD>(job), 1, nullptr, 0, &needed);
        ClosePrinter(printer);
        return needed != 0;
    }

    // The spool file's fax job: frames whole, the numbers, and the TIFF's pages.
    std::vector<TiffPage> SentPages(int job, int resolution) {
        FaxJobStream stream = ParseFaxJobStream(SpoolFile(job));
        EXPECT_EQ(stream.error, "");
        EXPECT_EQ(stream.settingsHead.length, 66u);
        EXPECT_EQ(stream.settings.size(), 66u);
        EXPECT_EQ(stream.settings.empty() ? -1 : stream.settings[0], resolution);
        EXPECT_EQ(stream.Numbers(), kNumbers);
        EXPECT_EQ(stream.tiffHead.length, stream.tiff.size());
        std::filesystem::path file = machine.root() / "sent.tif";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(stream.tiff.data()), static_cast<std::streamsize>(stream.tiff.size()));
        bool ok = false;
        std::string info = TiffInfo(file, ok);
        EXPECT_TRUE(ok) << info;
        tiffInfo = info;
        return ReadTiff(file);
    }

    platform_testing::TempMachine machine;
    std::string tiffInfo;
};

} // namespace

TEST_F(FaxRoadTest, TwoPagesTwoRecipientsAndCoverLeaveAsOneFaxJob) {
    InstallFaxQueue();
    Stage(true);
    struct Case {
        int paper, resolution;
        const char* dpi;
    } cases[] = {{0, 1, "204, 196"}, {1, 0, "204, 98"}, {2, 2, "204, 391"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "paper " << c.paper << " resolution " << c.resolution);
        int job = 0;
        ASSERT_GT(PrintDocument(c.paper, c.resolution, 2, job), 0);
        std::vector<TiffPage> pages = SentPages(job, c.resolution);
        ASSERT_EQ(pages.size(), 3u);
        // The spooler counts the cover page too.
        EXPECT_EQ(SpooledPages(job), 3u);
        const auto& size = faxtables::kFaxPageSizes[c.paper][c.resolution];
        for (std::uint16_t i = 0; i < 3; ++i) {
            EXPECT_EQ(pages[i].width, static_cast<std::uint32_t>(size.width));
            EXPECT_EQ(pages[i].height, static_cast<std::uint32_t>(size.height));
            EXPECT_FLOAT_EQ(pages[i].xRes, static_cast<float>(faxtables::kFaxResolutions[c.resolution].tiffXDpi));
            EXPECT_FLOAT_EQ(pages[i].yRes, static_cast<float>(faxtables::kFaxResolutions[c.resolution].tiffYDpi));
            EXPECT_EQ(pages[i].page, i);
            // The cover is black at the top, the printed pages white there and black in the middle.
            EXPECT_EQ(BlackRow(pages[i], 0), i == 0);
            EXPECT_EQ(InkInRow(pages[i], pages[i].height / 2), i != 0);
        }
        EXPECT_NE(tiffInfo.find("Image Width: " + std::to_string(size.width) +
                                " Image Length: " + std::to_string(size.height)),
                  std::string::npos)
            << tiffInfo;
        EXPECT_NE(tiffInfo.find(std::string("Resolution: ") + c.dpi + " pixels/inch"), std::string::npos) << tiffInfo;
        for (const std::string& name : {std::to_string(job) + "INFO", std::to_string(job) + "Cover", TiffName(job)}) {
            EXPECT_FALSE(std::filesystem::exists(Host(WorkFile(name)))) << name;
        }
    }
}

TEST_F(FaxRoadTest, FailedIntakeCancelsAndDeletesTheJob) {
    InstallFaxQueue();
    struct Case {
        const char* name;
        bool write;
        Bytes info;
    } cases[] = {
        {"wrong signature", true,
         faxfixture::EncodeFaxJobInfo({kNumbers, 0, "", "000000-FAXINFO-00002"})},
        {"empty: the user cancelled", true, {}},
        {"no recipients", true, faxfixture::EncodeFaxJobInfo({{}, 0, ""})},
        {"missing", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HDC dc = OpenDc();
        ASSERT_NE(dc, nullptr);
        int job = StartDocument(dc);
        ASSERT_GT(job, 0);
        // Between the start of the document and its first page, as the address book does.
        if (c.write) {
            ASSERT_TRUE(faxfixture::WriteFaxJobFiles(static_cast<DWORD>(job), c.info));
        }
        // The driver deletes the job at the first page: GDI fails the page as
        // a deleted job's and ends the document itself.
        SetLastError(0);
        EXPECT_FALSE(Page(dc));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
        EXPECT_FALSE(JobExists(job));
        EXPECT_EQ(EndDoc(dc), SP_ERROR) << "no document left to end";
        DeleteDC(dc);
        EXPECT_FALSE(JobExists(job));
        EXPECT_FALSE(std::filesystem::exists(Host(WorkFile(std::to_string(job) + "INFO"))));
        EXPECT_FALSE(std::filesystem::exists(platform::HostPath(platform::SpoolFilePathOf(static_cast<DWORD>(job)))));
    }
}

TEST_F(FaxRoadTest, CoverOneByteShortIsSkipped) {
    InstallFaxQueue();
    HDC dc = OpenDc();
    ASSERT_NE(dc, nullptr);
    int job = StartDocument(dc);
    ASSERT_GT(job, 0);
    Bytes cover = faxfixture::CoverPage(0, 1);
    cover.pop_back();
    ASSERT_TRUE(faxfixture::WriteFaxJobFiles(
        static_cast<DWORD>(job), faxfixture::EncodeFaxJobInfo(faxfixture::JobInfo(job, kNumbers, true)), cover));
    EXPECT_TRUE(Page(dc));
    EXPECT_TRUE(Page(dc));
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    std::vector<TiffPage> pages = SentPages(job, 1);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(SpooledPages(job), 2u);
    EXPECT_FALSE(BlackRow(pages[0], 0));
    EXPECT_FALSE(std::filesystem::exists(Host(WorkFile(std::to_string(job) + "Cover"))));
}

TEST_F(FaxRoadTest, TwelveMegabytesAreSentOneByteMoreIsReportedByEscape101) {
    InstallFaxQueue("sizedTiffLib.so");
    Stage(false, {"5551234"});
    for (std::uint64_t size : {std::uint64_t{12582912}, std::uint64_t{12582913}}) {
        SCOPED_TRACE(size);
        setenv("ZERUV_TEST_TIFF_BYTES", std::to_string(size).c_str(), 1);
        HDC dc = OpenDc();
        ASSERT_NE(dc, nullptr);
        int job = StartDocument(dc);
        ASSERT_GT(job, 0);
        EXPECT_TRUE(Page(dc));
        const bool sent = size == 12582912;
        EXPECT_EQ(EndDoc(dc) > 0, sent);
        DWORD sizeOut = 0xdeadbeef;
        EXPECT_EQ(ExtEscape(dc, kGetFileSizeOut, 0, nullptr, sizeof sizeOut, reinterpret_cast<LPSTR>(&sizeOut)), 1);
        EXPECT_EQ(sizeOut, sent ? 0u : 1u);
        DeleteDC(dc);
        Bytes spooled = SpoolFile(job);
        if (sent) {
            FaxJobStream stream = ParseFaxJobStream(spooled);
            EXPECT_EQ(stream.error, "");
            EXPECT_EQ(stream.tiffHead.length, 12582912u);
            EXPECT_EQ(spooled.size(), 4 + 32 + 34 + 32 + 12582912u);
        } else {
            EXPECT_TRUE(spooled.empty());
        }
        EXPECT_FALSE(std::filesystem::exists(Host(WorkFile(TiffName(job)))));
    }
}

// The trace keeps the cover and TIFF files, and removes its raw page dumps
// once the job is sent. A read-only marker switches the trace on as for
// the plug-in, and is never written to.
TEST_F(FaxRoadTest, TraceKeepsTheCoverAndTiffFilesAndRemovesItsDumps) {
    TraceOn();
    InstallFaxQueue();
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only marker" : "marker");
        const std::u16string marker = platform::AnsiToWide(kTraceMarker);
        ASSERT_TRUE(SetFileAttributesW(marker.c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL));
        const std::string before = TraceLog();
        Stage(true);
        int job = 0;
        ASSERT_GT(PrintDocument(0, 1, 1, job), 0);
        FaxJobStream stream = ParseFaxJobStream(SpoolFile(job));
        ASSERT_EQ(stream.error, "");
        EXPECT_EQ(ReadHost(Host(WorkFile(TiffName(job)))), stream.tiff);
        EXPECT_EQ(ReadHost(Host(WorkFile(std::to_string(job) + "Cover"))), faxfixture::CoverPage(0, 1));
        EXPECT_FALSE(std::filesystem::exists(Host(WorkFile(std::to_string(job) + "INFO"))));
        if (readOnly)
            EXPECT_EQ(TraceLog(), before);
        else
            EXPECT_NE(TraceLog().find("SendFaxSettings"), std::string::npos);
        for (const auto& entry : std::filesystem::directory_iterator(Host(kTraceMarker).parent_path()))
            EXPECT_FALSE(entry.path().extension() == ".raw") << entry.path();
    }
}

TEST_F(FaxRoadTest, AbortedDocumentSendsNothingAndLeavesNoFiles) {
    TraceOn(); // which keeps the files of a job that was sent
    InstallFaxQueue();
    Stage(true);
    HDC dc = OpenDc();
    ASSERT_NE(dc, nullptr);
    int job = StartDocument(dc);
    ASSERT_GT(job, 0);
    EXPECT_TRUE(Page(dc));
    EXPECT_TRUE(std::filesystem::exists(Host(WorkFile(TiffName(job)))));
    EXPECT_GT(AbortDoc(dc), 0);
    DeleteDC(dc);
    EXPECT_NE(TraceLog().find("Compress tiff OK!"), std::string::npos); // the page was converted
    EXPECT_EQ(TraceLog().find("SendFaxSettings"), std::string::npos);
    EXPECT_FALSE(JobExists(job));
    for (const std::string& name : {std::to_string(job) + "INFO", std::to_string(job) + "Cover", TiffName(job)}) {
        EXPECT_FALSE(std::filesystem::exists(Host(WorkFile(name)))) << name;
    }
}

// The engine reports the job aborted when the document ends: nothing is sent,
// the job's TIFF file goes, and the next document on the same device
// context is a fax job of its own.
TEST_F(FaxRoadTest, EngineAbortAtEndDocThenASecondDocumentOnTheSameDc) {
    InstallFaxQueue();
    Stage(false);
    HDC dc = OpenDc();
    ASSERT_NE(dc, nullptr);
    const int first = StartDocument(dc);
    ASSERT_GT(first, 0);
    EXPECT_TRUE(Page(dc));
    EXPECT_TRUE(Page(dc));
    ASSERT_TRUE(std::filesystem::exists(Host(WorkFile(TiffName(first)))));
    ASSERT_TRUE(platform::gdi_testing::SetPrinterDcAbort(dc, true));
    EXPECT_LE(EndDoc(dc), 0);
    ASSERT_TRUE(platform::gdi_testing::SetPrinterDcAbort(dc, false));
    EXPECT_FALSE(std::filesystem::exists(Host(WorkFile(TiffName(first)))));
    EXPECT_TRUE(SpoolFile(first).empty());

    const int second = StartDocument(dc);
    ASSERT_GT(second, 0);
    EXPECT_TRUE(Page(dc));
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    EXPECT_EQ(SentPages(second, 1).size(), 1u);
    for (int job : {first, second}) {
        EXPECT_FALSE(std::filesystem::exists(Host(WorkFile(TiffName(job))))) << job;
    }
}

// The fax stream goes out through the retrying printer write: refused writes
// that took nothing are tried again, and the job arrives whole.
TEST_F(FaxRoadTest, RefusedWritesAreRetried) {
    InstallFaxQueue();
    Stage(false);
    HDC dc = OpenDc();
    ASSERT_NE(dc, nullptr);
    const int job = StartDocument(dc);
    ASSERT_GT(job, 0);
    EXPECT_TRUE(Page(dc));
    platform::spooler_testing::FailNextWrites(3, platform::spooler_testing::WriteFault::Fail);
    const int ended = EndDoc(dc);
    platform::spooler_testing::ClearWriteFaults();
    DeleteDC(dc);
    EXPECT_GT(ended, 0);
    EXPECT_EQ(SentPages(job, 1).size(), 1u);
}

// A change of fax paper or resolution in the middle of a document is refused:
// the pages keep the frame they were drawn for, and a box drawn at the page's
// bottom right arrives.
TEST_F(FaxRoadTest, ResetDcToAnotherFrameInTheMiddleOfADocumentIsRefused) {
    InstallFaxQueue();
    Stage(false);
    HDC dc = OpenDc(0, 1);
    ASSERT_NE(dc, nullptr);
    const int job = StartDocument(dc);
    ASSERT_GT(job, 0);
    EXPECT_TRUE(Page(dc));
    for (auto [paper, resolution] : {std::pair{1, 1}, std::pair{0, 2}}) {
        std::vector<BYTE> other = FaxDevmode(paper, resolution);
        EXPECT_EQ(ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(other.data())), nullptr);
    }
    const int w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_TRUE(PatBlt(dc, w - 200, h - 200, 200, 200, BLACKNESS));
    ASSERT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    std::vector<TiffPage> pages = SentPages(job, 1);
    ASSERT_EQ(pages.size(), 2u);
    const auto& size = faxtables::kFaxPageSizes[0][1];
    EXPECT_EQ(pages[1].width, static_cast<std::uint32_t>(size.width));
    EXPECT_EQ(pages[1].height, static_cast<std::uint32_t>(size.height));
    // The box reaches down to the last rows of the page.
    bool inkNearBottom = false;
    for (std::uint32_t row = pages[1].height - 150; row < pages[1].height - 20; ++row) {
        inkNearBottom = inkNearBottom || InkInRow(pages[1], row);
    }
    EXPECT_TRUE(inkNearBottom);
}

// The print command in a process of its own, on a queue the fixture command
// set up, whose interface library hands out no device mode: A4 (by name or
// as the country's paper when none is named) and Letter fax at their sizes.
TEST_F(FaxRoadTest, PrintCommandFaxesTheTestPage) {
    ASSERT_EQ(RunBuiltProgram("zeruv-fixture", {"add-fax-queue", "--queue", "ZE-RUV Fax"}), 0);
    const struct {
        std::vector<std::string> options;
        int resolution;
        int paper;
    } cases[] = {
        {{"--paper", "Letter", "--yresolution", "100"}, 0, 1},
        {{"--paper", "A4"}, 0, 0},
        {{"--paper", "A4", "--yresolution", "200"}, 1, 0},
        {{}, 0, 0},
    };
    int job = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "paper " << c.paper << " resolution " << c.resolution);
        ASSERT_EQ(RunBuiltProgram("zeruv-fixture", {"set-fax-job", "ZE-RUV Fax", "--cover", kNumbers[0], kNumbers[1]}),
                  0);
        std::vector<std::string> args = {"-p", "ZE-RUV Fax"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("--test-page");
        ASSERT_EQ(RunBuiltProgram("zeruv-print", args), 0);
        ++job;
        std::vector<TiffPage> pages = SentPages(job, c.resolution);
        ASSERT_EQ(pages.size(), 2u);
        const auto& size = faxtables::kFaxPageSizes[c.paper][c.resolution];
        for (const TiffPage& p : pages) {
            EXPECT_EQ(p.width, static_cast<std::uint32_t>(size.width));
            EXPECT_EQ(p.height, static_cast<std::uint32_t>(size.height));
            EXPECT_FLOAT_EQ(p.yRes, c.resolution == 0 ? 98.0f : 196.0f);
        }
        EXPECT_TRUE(BlackRow(pages[0], 0));
        EXPECT_FALSE(std::filesystem::exists(Host(WorkFile(TiffName(job)))));
    }
}

TEST_F(FaxRoadTest, FixtureCommandWritesTheJobInformationForAJobId) {
    ASSERT_EQ(RunBuiltProgram("zeruv-fixture", {"add-fax-info", "57", "--cover", "1", "0", "5551234", "0812"}), 0);
    EXPECT_EQ(ReadHost(Host(WorkFile("57INFO"))),
              faxfixture::EncodeFaxJobInfo(faxfixture::JobInfo(57, {"5551234", "0812"}, true)));
    EXPECT_EQ(ReadHost(Host(WorkFile("57Cover"))), faxfixture::CoverPage(1, 0));
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
             {"add-fax-info", "0", "1"}, {"add-fax-info", "58"}, {"add-fax-info", "58", "--cover", "3", "0", "1"},
             {"set-fax-job", "ZE-RUV Fax"}, {"add-fax-queue", "--queue"}}) {
        SCOPED_TRACE(bad[0] + " " + bad[1]);
        EXPECT_EQ(RunBuiltProgram("zeruv-fixture", bad), 2);
    }
    EXPECT_FALSE(std::filesystem::exists(Host(WorkFile("58INFO"))));
}
