// End to end: a custom paper made in the custom paper dialog and chosen on
// the Paper page through the spooler's sheet, a page printed on it through
// GDI with PrintRender, the job walked by jobwalk; the capabilities name it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>

#include "devmode/devmode_layout.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "paper_sheet.h"
#include "resources/printprops_ids.h"
#include "sheet_fixture.h"

namespace {

using namespace devmode;
using platform::TestUser;

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The page items of the walked job: id -> value, from jobwalk's listing.
std::map<unsigned, unsigned> PageItems(const std::string& listing) {
    std::map<unsigned, unsigned> items;
    const std::regex item(R"(item 0x([0-9A-F]+) = (\d+))");
    const auto page = listing.find("START_PAGE");
    const std::string rest = page == std::string::npos ? std::string() : listing.substr(page);
    for (std::sregex_iterator it(rest.begin(), rest.end(), item), end; it != end; ++it) {
        items.emplace(std::stoul((*it)[1], nullptr, 16), std::stoul((*it)[2]));
    }
    return items;
}

TEST(PaperPrint, ACustomPaperMadeInTheDialogReachesTheJobAndTheCapabilities) {
    PrintPropsMachine m(49, PrintPropsMachine::Renderer::PrintRender);
    ASSERT_TRUE(m.ok()) << m.installError();
    std::vector<BYTE> chosen(kDevmodeSize, 0);
    std::u16string listed;
    ASSERT_EQ(RunDocumentSheet(
                  m.Open(),
                  [&](HWND sheet, TestUser& user) {
                      ASSERT_TRUE(user.ChoosePage(sheet, 1));
                      SaveCustomPaperOnSheet(sheet, user, 0, u"100", u"150", u"Card");
                      HWND papers = TestUser::PageItem(sheet, IDC_PAPER_SIZE);
                      // Away and back: the paper is chosen on the page itself.
                      ASSERT_TRUE(user.Choose(papers, u"A4"));
                      ASSERT_TRUE(user.Choose(papers, u"Card(100.0 × 150.0 mm)"));
                      listed = TestUser::Items(papers).back();
                      user.PressSheetButton(sheet, IDOK);
                  },
                  AsDevmode(chosen)),
              IDOK);
    EXPECT_EQ(listed, u"Card(100.0 × 150.0 mm)");
    ASSERT_EQ(Get(ConstBytes(chosen), pub::dmPaperSize), 288);
    EXPECT_EQ(Get(ConstBytes(chosen), pub::dmPaperWidth), 1000);
    EXPECT_EQ(Get(ConstBytes(chosen), pub::dmPaperLength), 1500);

    // The capabilities list the new paper after the 28 built-in ones.
    const int count = DeviceCapabilitiesW(kDriverName, u"LPT1:", DC_PAPERNAMES, nullptr, nullptr);
    ASSERT_EQ(count, 29);
    std::vector<WCHAR> names(static_cast<std::size_t>(count) * 64);
    ASSERT_EQ(DeviceCapabilitiesW(kDriverName, u"LPT1:", DC_PAPERNAMES, names.data(), nullptr), 29);
    EXPECT_EQ(std::u16string(names.data() + 28 * 64), u"Card (100 x 150mm)");

    // One page printed on it: the page announces a custom paper of that size.
    HDC dc = CreateDCW(u"WINSPOOL", kDriverName, nullptr, AsDevmode(chosen));
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Card", nullptr, nullptr, 0};
    const int job = StartDocW(dc, &doc);
    ASSERT_GT(job, 0);
    ASSERT_GT(StartPage(dc), 0);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, 100, 100, 600, 600);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);

    const auto folder = m.machine().root() / "walked";
    std::filesystem::create_directories(folder);
    const auto spool = platform::HostPath(platform::SpoolFilePathOf(static_cast<DWORD>(job)));
    const std::string run = "'" + (platform_testing::BuildBinDir() / "jobwalk").string() + "' '" + spool.string() +
                            "' '" + (folder / "page").string() + "' > '" + (folder / "listing.txt").string() + "'";
    ASSERT_EQ(std::system(run.c_str()), 0) << run;
    const std::string listing = ReadText(folder / "listing.txt");
    const std::map<unsigned, unsigned> items = PageItems(listing);
    ASSERT_TRUE(items.count(24) && items.count(25) && items.count(3)) << listing;
    EXPECT_EQ(items.at(3), 0u) << "paper code of a custom size";
    // 100 x 150 mm at 600 dpi.
    EXPECT_NEAR(items.at(24), 2362, 2) << listing;
    EXPECT_NEAR(items.at(25), 3543, 2) << listing;
}

} // namespace
