// The main job's story on the installed queues, run in a process of its own
// on a temporary machine: the pictures each step keeps, and what the
// printed and faxed pages show of what the user chose.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "flipsheet/flipsheet_app.h"
#include "job_pictures.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "platform/window_picture.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"
#include "resources/printprops_ids.h"
#include "sheet_pictures.h"

namespace fs = std::filesystem;

namespace {

const std::u16string kPrinterQueue = u"CORVANE HALVEST trivex 7306MF Series 0000";

// The ids of the jobs the run reported, in order.
std::vector<std::string> JobIds(const std::string& out) {
    std::vector<std::string> ids;
    const std::regex job(R"(job (\d+): \d+ pages?, spool file)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), job); it != std::sregex_iterator(); ++it)
        ids.push_back((*it)[1].str());
    return ids;
}

// A picture's darkness at a pixel (0 white, 255 black), of its green.
struct Page {
    platform::Picture picture;
    int Ink(int x, int y) const {
        return 255 - static_cast<int>((picture.pixels[static_cast<std::size_t>(y) * picture.width + x] >> 8) &
                                      0xFF);
    }
};

Page LoadPage(const fs::path& file) {
    Page page;
    EXPECT_TRUE(platform::LoadPicturePng(file, page.picture)) << file;
    return page;
}

// The longest run of dark pixels down column `x` between rows `top` and `bottom`.
int DarkRunDown(const Page& page, int x, int top, int bottom) {
    int longest = 0, run = 0;
    for (int y = top; y < bottom; ++y) {
        run = page.Ink(x, y) > 128 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The longest run of dark pixels along row `y`.
int DarkRunAcross(const Page& page, int y) {
    int longest = 0, run = 0;
    for (int x = 0; x < page.picture.width; ++x) {
        run = page.Ink(x, y) > 128 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The test page printed once more on the machine, its picture; the queue's
// settings changed first by the user on its document sheet.
fs::path ReprintTestPage(const std::vector<zeruv_sheet::SheetChoice>& choices, const fs::path& folder) {
    std::string error;
    EXPECT_FALSE(zeruv_sheet::SetPrintingPreferences(kPrinterQueue, choices, folder, error).empty()) << error;
    const platform_testing::ProgramRun run = platform_testing::RunBuiltProgramCapturing(
        "zeruv-print",
        {"-p", platform::ToUtf8(kPrinterQueue), "--test-page", "--paper", "A4", "--title", "Test page"});
    const std::vector<std::string> ids = JobIds(run.out);
    if (ids.size() != 1) {
        ADD_FAILURE() << run.out << run.err;
        return {};
    }
    const DWORD id = std::stoul(ids[0]);
    std::ifstream in(platform::HostPath(platform::SpoolFilePathOf(id)), std::ios::binary);
    const std::vector<std::uint8_t> spool{std::istreambuf_iterator<char>(in), {}};
    const zeruv_run::JobPictures pictures = zeruv_run::PicturePrinterJob(spool, folder, id);
    EXPECT_EQ(pictures.error, "");
    return pictures.pages.size() == 1 ? pictures.pages[0] : fs::path();
}

// The main job's run on a fresh machine: what it reported and where it kept its pictures.
struct StoryRun {
    const platform_testing::TempMachine& machine;
    std::vector<std::string> ids; // the jobs: the two-sided document, the test page, the fax
    fs::path Report() const { return machine.root() / "report"; }
    fs::path JobPage(std::size_t job, int page) const {
        return Report() / ("job-" + ids[job] + "-page-" + std::to_string(page) + ".png");
    }
};

void CheckEveryStepKeptItsPictures(const StoryRun& story) {
    const std::vector<std::string> windows{"printer-device-sheet-1.png",
                                           "printer-document-sheet-1.png",
                                           "printer-document-sheet-2.png",
                                           "printer-document-sheet-3.png",
                                           "printer-document-sheet-4.png",
                                           "fax-document-sheet-1.png",
                                           "fax-device-sheet-1.png",
                                           "fax-address-book.png",
                                           "fax-cover-page.png",
                                           "fax-monitor.png"};
    for (const std::string& name : windows) {
        const Page page = LoadPage(story.Report() / name);
        EXPECT_GT(page.picture.width, 200) << name;
        EXPECT_GT(page.picture.height, 100) << name;
    }
    for (const fs::path& file : {story.JobPage(0, 1), story.JobPage(0, 2), story.JobPage(0, 3), story.JobPage(0, 4),
                                 story.JobPage(1, 1), story.JobPage(2, 1), story.JobPage(2, 2), story.JobPage(2, 3)})
        EXPECT_GT(LoadPage(file).picture.width, 400) << file;
    // The users at the address book, the duplex guide and the fax monitor
    // answered everything, took their pictures and left (their scripts are
    // gone, so a later job waits for a person); the guide is closed.
    const std::pair<const char16_t*, const char*> users[] = {
        {u"FaxContacts.exe", "picture fax-cover-page.png\npicture fax-address-book.png\n"},
        {u"Flipsheet.exe", "picture flipsheet-guide.png\n"},
        {u"FaxWatch.exe", "picture fax-monitor.png\nunanswered CORVANE HALVEST trivex 7306MF Series Fax 0000\n"}};
    for (const auto& [program, noted] : users) {
        std::ifstream result(platform::TestUserResultPath(program));
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(result), {}), noted);
        EXPECT_FALSE(fs::exists(platform::TestUserScriptPath(program)));
    }
    EXPECT_EQ(FindOpenGuide(), nullptr);
}

// The test page printed with the settings the user chose on the sheet: two
// pages per sheet (the page turned onto the sheet's lower half, the upper
// half left for a second page) and the text watermark, which is all that
// sets it apart from the same page printed two-up without one.
void CheckTestPageHasTheChosenSettings(const StoryRun& story) {
    const Page printed = LoadPage(story.JobPage(1, 1));
    const int w = printed.picture.width, h = printed.picture.height;
    ASSERT_GT(h, w);
    // One-up, the title band runs across the top; two-up, nothing is there.
    for (int y = 0; y < h * 45 / 100; y += 3)
        for (int x = 0; x < w; x += 3)
            ASSERT_LT(printed.Ink(x, y), 64) << "ink at " << x << "," << y;
    // The title band, turned, runs down the left of the lower half.
    int band = 0;
    for (int x = w / 100; x < w * 8 / 100; ++x)
        band = std::max(band, DarkRunDown(printed, x, h / 2, h));
    EXPECT_GT(band, h * 30 / 100);

    const fs::path again = ReprintTestPage({{2, IDC_LAYOUT_PAGES, 1}, {3, IDC_WM_LIST, 0}},
                                           story.machine.root() / "no-watermark");
    ASSERT_FALSE(again.empty());
    const Page plain = LoadPage(again);
    ASSERT_EQ(plain.picture.width, w);
    ASSERT_EQ(plain.picture.height, h);
    // The watermark's ink: "Confidential" slanting across the page's middle.
    long count = 0, lost = 0;
    double sx = 0, sy = 0, sxy = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int added = printed.Ink(x, y) - plain.Ink(x, y);
            if (added < -64)
                ++lost;
            if (added <= 64)
                continue;
            ++count;
            sx += x;
            sy += y;
            sxy += static_cast<double>(x) * y;
        }
    ASSERT_GT(count, 1000);
    EXPECT_LT(lost, count / 10) << "the watermark hides little of the page";
    const double cx = sx / count, cy = sy / count;
    EXPECT_NEAR(cx / w, 0.5, 0.1);
    EXPECT_NEAR(cy / h, 0.75, 0.1);
    EXPECT_GT(sxy / count - cx * cy, 0) << "slanting down to the right as the page lies turned";
}

// The three-page document on both sides of a printer without a duplex unit:
// the fronts of its two sheets (pages 1 and 3), then their backs, the last
// sheet's first (blank, as the document has no fourth page), each named so
// on the report page.
void CheckTwoSidedDocumentShowsFrontsThenBacks(const StoryRun& story) {
    for (int page = 1; page <= 4; ++page) {
        const Page printed = LoadPage(story.JobPage(0, page));
        const bool blank = std::all_of(printed.picture.pixels.begin(), printed.picture.pixels.end(),
                                       [](std::uint32_t pixel) { return pixel == 0xFFFFFF; });
        EXPECT_EQ(blank, page == 3) << "page " << page << " as sent";
    }
    std::ifstream record(story.Report() / "story.xml");
    const std::string steps{std::istreambuf_iterator<char>(record), {}};
    std::vector<std::string> sides;
    const std::regex side("caption=\"((front|back) of sheet [^\"]*)\"");
    for (auto it = std::sregex_iterator(steps.begin(), steps.end(), side); it != std::sregex_iterator(); ++it)
        sides.push_back((*it)[1].str());
    EXPECT_EQ(sides, (std::vector<std::string>{"front of sheet 1 (page 1 as sent)", "front of sheet 2 (page 2 as sent)",
                                               "back of sheet 2: a blank page (page 3 as sent)",
                                               "back of sheet 1 (page 4 as sent)"}));
}

// The fax went out with the cover page the user chose before its two pages:
// three pages in its TIFF file, the first with the cover's rule across the top.
void CheckFaxBeginsWithItsCoverPage(const StoryRun& story) {
    const fs::path tiffFile = story.Report() / ("job-" + story.ids[2] + ".tif");
    TIFF* tiff = TIFFOpen(tiffFile.c_str(), "r");
    ASSERT_NE(tiff, nullptr) << tiffFile;
    EXPECT_EQ(TIFFNumberOfDirectories(tiff), 3);
    TIFFClose(tiff);
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const Page fax = LoadPage(story.JobPage(2, page));
        int rule = 0;
        for (int y = 0; y < fax.picture.height * 12 / 100; ++y)
            rule = std::max(rule, DarkRunAcross(fax, y));
        if (page == 1)
            EXPECT_GT(rule, fax.picture.width * 9 / 10);
        else
            EXPECT_LT(rule, fax.picture.width / 2);
    }
}

} // namespace

// One run of the main job serves every check: it takes a while.
TEST(UserStory, WalksThroughTheInstalledPackageAsItsUserDoes) {
    platform_testing::TempMachine machine;
    const platform_testing::ProgramRun run =
        platform_testing::RunBuiltProgramCapturing("zeruv-run", {platform_testing::BuildBinDir().string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const StoryRun story{machine, JobIds(run.out)};
    ASSERT_EQ(story.ids.size(), 3u) << run.out;
    {
        SCOPED_TRACE("the pictures");
        CheckEveryStepKeptItsPictures(story);
    }
    {
        SCOPED_TRACE("the two-sided document");
        CheckTwoSidedDocumentShowsFrontsThenBacks(story);
    }
    {
        SCOPED_TRACE("the test page");
        CheckTestPageHasTheChosenSettings(story);
    }
    {
        SCOPED_TRACE("the fax");
        CheckFaxBeginsWithItsCoverPage(story);
    }
}
