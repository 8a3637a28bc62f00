// A document printed through GDI with the settings the user chose on the
// sheet: the job stream, walked by jobwalk, carries what the pages promised.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "devmode/devmode_layout.h"
#include "platform/gdi.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "resources/printprops_ids.h"
#include "sheet_fixture.h"

namespace {

using namespace devmode;
using platform::TestUser;

// Reads the whole file into a string. Binary mode keeps the PBM raster bytes free of newline
// translation.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A 1-bit page image as jobwalk writes it ("P4", width, height, rows).
struct Pbm {
    int width = 0;
    int height = 0;
    std::string bits;
    // Rows hold 8 pixels per byte, most significant bit first, and each row is padded to whole
    // bytes. With width 10, stride is 2 and pixel (9, y) is bit 6 of byte y*2+1. A set bit is
    // black.
    bool Black(int x, int y) const {
        const int stride = (width + 7) / 8;
        return (static_cast<unsigned char>(bits[static_cast<std::size_t>(y * stride + x / 8)]) >> (7 - x % 8)) & 1;
    }
    // Counts the black pixels in the half-open rectangle [x0, x1) × [y0, y1).
    int BlackIn(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += Black(x, y);
        return n;
    }
};

Pbm ReadPbm(const std::filesystem::path& path) {
    std::istringstream in(ReadText(path));
    Pbm pbm;
    std::string magic;
    in >> magic >> pbm.width >> pbm.height;
    // Consumes the single whitespace byte that ends the header; the raster starts right after it.
    in.get();
    pbm.bits.assign(std::istreambuf_iterator<char>(in), {});
    return pbm;
}

TEST(LayoutPrint, FourUpWithBordersAndTwoCopiesReachTheJobStream) {
    PrintPropsMachine m(49, PrintPropsMachine::Renderer::PrintRender);
    ASSERT_TRUE(m.ok()) << m.installError();
    // Zeroed buffer that receives the device mode the sheet returns when OK is pressed.
    std::vector<BYTE> chosen(kDevmodeSize, 0);
    ASSERT_EQ(RunDocumentSheet(
                  m.Open(),
                  [](HWND sheet, TestUser& user) {
                      // On this sheet the layout controls are on page 2 and the copies field is on
                      // page 0.
                      ASSERT_TRUE(user.ChoosePage(sheet, 2));
                      ASSERT_TRUE(user.Choose(TestUser::PageItem(sheet, IDC_LAYOUT_PAGES), u"4 pages"));
                      ASSERT_TRUE(user.Choose(TestUser::PageItem(sheet, IDC_LAYOUT_BORDER), u"Thin line"));
                      ASSERT_TRUE(user.ChoosePage(sheet, 0));
                      ASSERT_TRUE(user.Replace(TestUser::PageItem(sheet, IDC_BASIC_COPIES), u"2"));
                      user.PressSheetButton(sheet, IDOK);
                  },
                  AsDevmode(chosen)),
              IDOK);
    // The chosen copy count must already be in the returned public part before anything is
    // printed.
    ASSERT_EQ(Get(ConstBytes(chosen), pub::dmCopies), 2);
    // The collate setting decides how the stream must carry the two copies, checked further down.
    const bool collated = Get(ConstBytes(chosen), pub::dmCollate) == 1;

    // Eight pages, each with a black block in its middle.
    HDC dc = CreateDCW(u"WINSPOOL", kDriverName, nullptr, AsDevmode(chosen));
    ASSERT_NE(dc, nullptr);
    const int width = GetDeviceCaps(dc, HORZRES);
    const int height = GetDeviceCaps(dc, VERTRES);
    DOCINFOW doc{sizeof(DOCINFOW), u"Eight pages", nullptr, nullptr, 0};
    const int job = StartDocW(dc, &doc);
    ASSERT_GT(job, 0);
    // Eight pages at four per sheet fill two sheets per copy.
    for (int page = 0; page < 8; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        // The block covers the middle third of the page. After 4-up placement each quarter of the
        // sheet should hold one block at its centre.
        Rectangle(dc, width / 3, height / 3, 2 * width / 3, 2 * height / 3);
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);

    const auto folder = m.machine().root() / "walked";
    std::filesystem::create_directories(folder);
    // The job id that StartDocW returned locates this job's spool file.
    const auto spool = platform::HostPath(platform::SpoolFilePathOf(static_cast<DWORD>(job)));
    // Each path is single-quoted for the shell. jobwalk writes one image per sheet under the
    // "sheet" prefix, read below as sheet-N.pbm, and its listing goes to listing.txt.
    const std::string run = "'" + (platform_testing::BuildBinDir() / "jobwalk").string() + "' '" + spool.string() +
                            "' '" + (folder / "sheet").string() + "' > '" + (folder / "listing.txt").string() + "'";
    ASSERT_EQ(std::system(run.c_str()), 0) << run;
    const std::string listing = ReadText(folder / "listing.txt");

    // Collated copies repeat the two sheets; otherwise each sheet asks for two copies.
    const int sheets = collated ? 4 : 2;
    // jobwalk lists one "page N: W x H" line for each sheet in the stream.
    const std::regex pageLine(R"(page (\d+): (\d+) x (\d+))");
    int walkedSheets = 0;
    for (std::sregex_iterator it(listing.begin(), listing.end(), pageLine), end; it != end; ++it)
        ++walkedSheets;
    EXPECT_EQ(walkedSheets, sheets) << listing;
    // The listing's "item 0x4" lines are read as the copy count each sheet asks for.
    const std::regex copiesItem(R"(item 0x4 = (\d+))");
    std::vector<int> copies;
    for (std::sregex_iterator it(listing.begin(), listing.end(), copiesItem), end; it != end; ++it)
        copies.push_back(std::stoi((*it)[1]));
    // Collated: 4 sheets, each asking for 1 copy. Uncollated: 2 sheets, each asking for 2.
    EXPECT_EQ(copies, std::vector<int>(static_cast<std::size_t>(sheets), collated ? 1 : 2)) << listing;

    for (int n = 1; n <= sheets; ++n) {
        const Pbm sheet = ReadPbm(folder / ("sheet-" + std::to_string(n) + ".pbm"));
        ASSERT_GT(sheet.width, 0);
        const int w = sheet.width, h = sheet.height;
        // One block in each quarter of the sheet: four pages on it.
        for (int qy = 0; qy < 2; ++qy)
            for (int qx = 0; qx < 2; ++qx) {
                // Centre of quarter (qx, qy). For w = 2000, cx is 500 or 1500. The 40×40 window
                // holds 1600 pixels, so more than 1000 black means a block covers most of it.
                const int cx = qx * w / 2 + w / 4, cy = qy * h / 2 + h / 4;
                EXPECT_GT(sheet.BlackIn(cx - 20, cy - 20, cx + 20, cy + 20), 1000) << n << ": " << qx << "," << qy;
            }
        // The borders: a frame line runs down the sheet's left margin and
        // along its top, where no page drew.
        int longestColumn = 0, longestRow = 0;
        // Only the first 64 columns and rows are searched. The page blocks lie near each quarter's
        // centre, so a black line longer than half the sheet there can only be a border.
        for (int x = 0; x < 64; ++x)
            longestColumn = std::max(longestColumn, sheet.BlackIn(x, 0, x + 1, h));
        for (int y = 0; y < 64; ++y)
            longestRow = std::max(longestRow, sheet.BlackIn(0, y, w, y + 1));
        EXPECT_GT(longestColumn, h / 2) << "sheet " << n;
        EXPECT_GT(longestRow, w / 2) << "sheet " << n;
    }
}

} // namespace
