// Watermarks end to end: made on the Watermark page, shown by its preview
// and printed by PrintRender. The printed page, brought to the preview's
// scale, carries the watermark where the preview showed it. Pictures of the
// previews and of the printed page are written for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "cfgfile/settings_store.h"
#include "cfgfile/watermark_list.h"
#include "devmode/printer_devmode.h"
#include "model/process_state.h"
#include "platform/bytes.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/window_picture.h"
#include "platform_testing/shipped_languages.h"
#include "print_road_support.h"
#include "resources/printprops_ids.h"
#include "sheet_fixture.h"

namespace {

using namespace devmode;
using platform::TestUser;

// Where the pictures go: beside the test binaries, in "pictures/watermark".
std::filesystem::path PictureFolder() {
    const char* bin = std::getenv("ZERUV_BUILD_BIN");
    std::filesystem::path folder =
        (bin != nullptr ? std::filesystem::path(bin).parent_path() : std::filesystem::current_path()) / "pictures" /
        "watermark";
    std::filesystem::create_directories(folder);
    return folder;
}

// Where the dark pixels of a picture lie, relative to its size (0..1).
struct Ink {
    int count = 0;
    double cx = 0, cy = 0;             // centre of mass
    double left = 1, top = 1, right = 0, bottom = 0;
    double slope = 0;                  // covariance of x and y: < 0 rises to the right
};

Ink InkOf(int width, int height, const std::function<bool(int x, int y)>& dark) {
    Ink ink;
    double sx = 0, sy = 0, sxy = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!dark(x, y))
                continue;
            const double fx = (x + 0.5) / width, fy = (y + 0.5) / height;
            ++ink.count;
            sx += fx;
            sy += fy;
            sxy += fx * fy;
            ink.left = std::min(ink.left, fx);
            ink.right = std::max(ink.right, fx);
            ink.top = std::min(ink.top, fy);
            ink.bottom = std::max(ink.bottom, fy);
        }
    }
    if (ink.count > 0) {
        ink.cx = sx / ink.count;
        ink.cy = sy / ink.count;
        ink.slope = sxy / ink.count - ink.cx * ink.cy;
    }
    return ink;
}

// The inside of the preview's page (its outline and the white margin left out).
constexpr int kPageInset = 4;

Ink PreviewInk(const platform::Picture& box) {
    const int w = box.width - 2 * kPageInset, h = box.height - 2 * kPageInset;
    return InkOf(w, h, [&](int x, int y) {
        const std::uint32_t p = box.pixels[static_cast<std::size_t>((y + kPageInset) * box.width + x + kPageInset)];
        const int gray = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
        return gray < 224;
    });
}

// The printed page reduced to `w` x `h` cells; a cell is dark when enough of its dots are black.
platform::Picture Reduced(const print_road::BitPage& page, int w, int h) {
    platform::Picture out{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w * h), 0xFFFFFF)};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const DWORD x0 = page.width * x / w, x1 = page.width * (x + 1) / w;
            const DWORD y0 = page.height * y / h, y1 = page.height * (y + 1) / h;
            const double black = static_cast<double>(page.BlackIn(x0, y0, x1, y1)) / ((x1 - x0) * (y1 - y0));
            const auto level = static_cast<std::uint32_t>(255 * (1 - std::min(1.0, black * 2)));
            out.pixels[static_cast<std::size_t>(y * w + x)] = level << 16 | level << 8 | level;
        }
    }
    return out;
}

Ink PictureInk(const platform::Picture& picture) {
    return InkOf(picture.width, picture.height, [&](int x, int y) {
        return (picture.pixels[static_cast<std::size_t>(y * picture.width + x)] & 0xFF) < 224;
    });
}

// A small 24-bit picture: a dark diagonal cross on white.
std::string CrossBmp(int size) {
    const int stride = (size * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> b(54 + static_cast<std::size_t>(stride * size), 0xFF);
    b[0] = 'B';
    b[1] = 'M';
    platform::PutU32LE(b, 2, static_cast<std::uint32_t>(b.size()));
    platform::PutU32LE(b, 6, 0);
    platform::PutU32LE(b, 10, 54);
    platform::PutU32LE(b, 14, 40);
    platform::PutU32LE(b, 18, static_cast<std::uint32_t>(size));
    platform::PutU32LE(b, 22, static_cast<std::uint32_t>(size));
    platform::PutU16LE(b, 26, 1);
    platform::PutU16LE(b, 28, 24);
    std::fill(b.begin() + 30, b.begin() + 54, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (std::abs(x - y) <= size / 16 || std::abs(x - (size - 1 - y)) <= size / 16)
                std::fill_n(&b[54 + static_cast<std::size_t>(y * stride + x * 3)], 3, 0x20);
    return std::string(b.begin(), b.end());
}

TEST(WatermarkPictures, PreviewsOfNoTextAndBitmapWatermarks) {
    PrintPropsMachine m;
    ASSERT_TRUE(m.ok()) << m.installError();
    ResetWatermarkDefaults();
    ASSERT_TRUE(printprops::CWatermarkStore().Init());
    printprops::LoadWatermarks();
    auto host = m.machine().host(u"C:\\pics\\cross.bmp");
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << CrossBmp(64);
    WatermarkRecord bitmap = WatermarkDefault(4);
    Set(bitmap, wm::Id, 3);
    Set(bitmap, wm::Name, u"Cross");
    Set(bitmap, wm::BitmapPath, u"C:\\pics\\cross.bmp");
    ASSERT_TRUE(printprops::AddWatermark(bitmap));

    const auto folder = PictureFolder();
    std::vector<Ink> inks;
    RunDocumentSheet(m.Open(), [&](HWND sheet, TestUser& user) {
        ASSERT_TRUE(user.ChoosePage(sheet, 3));
        HWND list = TestUser::PageItem(sheet, IDC_WM_LIST);
        const std::pair<int, const char*> shots[] = {{0, "none"}, {1, "text"}, {3, "bitmap"}};
        for (auto [entry, name] : shots) {
            user.Choose(list, entry);
            platform::Picture box;
            ASSERT_TRUE(platform::PictureOfWindow(TestUser::PageItem(sheet, IDC_WM_PREVIEW), box));
            EXPECT_EQ(box.width, 117);
            EXPECT_EQ(box.height, 163);
            platform::SavePicturePng(box, folder / (std::string("preview-") + name + ".png"));
            inks.push_back(PreviewInk(box));
        }
        platform::SaveWindowPng(TestUser::CurrentPage(sheet), folder / "page-bitmap.png");
        // Both dialogs as they open, each with its preview.
        for (auto [button, file] : {std::pair{IDC_WM_NEW_TEXT, "dialog-text.png"},
                                    std::pair{IDC_WM_EDIT, "dialog-bitmap.png"}}) {
            bool opened = false;
            user.WhenDialogWaits([&, file = file](HWND dialog) {
                opened = true;
                EXPECT_TRUE(platform::SaveWindowPng(dialog, folder / file));
                user.Click(GetDlgItem(dialog, IDCANCEL));
            });
            user.Click(TestUser::PageItem(sheet, button));
            EXPECT_TRUE(opened) << file;
        }
        user.PressSheetButton(sheet, IDCANCEL);
    });
    ASSERT_EQ(inks.size(), 3u);
    EXPECT_EQ(inks[0].count, 0) << "no watermark: an empty page";
    // "Confidential" at 45 degrees: centred and rising to the right.
    EXPECT_GT(inks[1].count, 50);
    EXPECT_NEAR(inks[1].cx, 0.5, 0.08);
    EXPECT_NEAR(inks[1].cy, 0.5, 0.08);
    EXPECT_LT(inks[1].slope, 0);
    // The cross stretched over the whole page.
    EXPECT_GT(inks[2].count, 200);
    EXPECT_LT(inks[2].left, 0.1);
    EXPECT_GT(inks[2].right, 0.9);
    EXPECT_NEAR(inks[2].cx, 0.5, 0.05);
    EXPECT_NEAR(inks[2].cy, 0.5, 0.05);
}

// The built-in "Confidential" in every language, which the printed page
// holds whole: so does the preview, its ink clear of the page's edges (a
// clipped word runs into them).
TEST(WatermarkPictures, TheConfidentialPreviewHoldsTheWholeWordInEveryLanguage) {
    for (const auto& language : platform_testing::kShippedLanguages) {
        SCOPED_TRACE(language.code);
        PrintPropsMachine m(language);
        ASSERT_TRUE(m.ok()) << m.installError();
        ResetWatermarkDefaults();
        ASSERT_TRUE(printprops::CWatermarkStore().Init());
        platform::Picture preview;
        RunDocumentSheet(m.Open(), [&](HWND sheet, TestUser& user) {
            ASSERT_TRUE(user.ChoosePage(sheet, 3));
            user.Choose(TestUser::PageItem(sheet, IDC_WM_LIST), 1);
            ASSERT_TRUE(platform::PictureOfWindow(TestUser::PageItem(sheet, IDC_WM_PREVIEW), preview));
            user.PressSheetButton(sheet, IDCANCEL);
        });
        ResetProcessStateForTests();
        platform::SavePicturePng(preview, PictureFolder() / (std::string("confidential-") + language.code + ".png"));
        const int w = preview.width - 2 * kPageInset, h = preview.height - 2 * kPageInset;
        const Ink ink = PreviewInk(preview);
        ASSERT_GT(ink.count, 50);
        EXPECT_GE(ink.left * w, 2) << "cut at the left";
        EXPECT_LE(ink.right * w, w - 6) << "cut at the right";
        EXPECT_GE(ink.top * h, 2) << "cut at the top";
        EXPECT_LE(ink.bottom * h, h - 6) << "cut at the bottom";
    }
}

// In a left-to-right language and in both right-to-left ones, whose pages
// are mirrored: the preview is a picture of the paper, so the watermark
// rises to the right in it as it does on the printed page.
TEST(WatermarkPrint, TheDecodedPageShowsTheWatermarkWhereThePreviewShowedIt) {
    for (const char* code : {"enus", "ar", "he"}) {
        const auto& language = *std::find_if(std::begin(platform_testing::kShippedLanguages),
                                             std::end(platform_testing::kShippedLanguages),
                                             [&](const auto& l) { return std::string(l.code) == code; });
        SCOPED_TRACE(code);
        std::vector<BYTE> out(kDevmodeSize, 0);
        platform::Picture preview;
        bool mirrored = false;
        {
            PrintPropsMachine m(language);
            ASSERT_TRUE(m.ok()) << m.installError();
            ResetWatermarkDefaults();
            ASSERT_TRUE(printprops::CWatermarkStore().Init());
            ASSERT_EQ(RunDocumentSheet(
                          m.Open(),
                          [&](HWND sheet, TestUser& user) {
                              ASSERT_TRUE(user.ChoosePage(sheet, 3));
                              mirrored = (GetWindowLongW(TestUser::CurrentPage(sheet), GWL_EXSTYLE) &
                                          WS_EX_LAYOUTRTL) != 0;
                              user.WhenDialogWaits([&](HWND dialog) {
                                  user.Replace(GetDlgItem(dialog, IDC_WMD_TEXT), u"DRAFT");
                                  user.Choose(GetDlgItem(dialog, IDC_WMD_FONT), 0);
                                  user.Choose(GetDlgItem(dialog, IDC_WMD_SIZE), u"114");
                                  user.Replace(GetDlgItem(dialog, IDC_WMD_ANGLE), u"30");
                                  user.Focus(GetDlgItem(dialog, IDC_WMD_TEXT));
                                  user.Choose(GetDlgItem(dialog, IDC_WMD_DARKNESS), 3);
                                  user.Click(GetDlgItem(dialog, IDOK));
                              });
                              user.Click(TestUser::PageItem(sheet, IDC_WM_NEW_TEXT));
                              ASSERT_TRUE(
                                  platform::PictureOfWindow(TestUser::PageItem(sheet, IDC_WM_PREVIEW), preview));
                              user.PressSheetButton(sheet, IDOK);
                          },
                          AsDevmode(out)),
                      IDOK);
            ResetProcessStateForTests();
        }
        EXPECT_EQ(mirrored, language.rightToLeft);
        const PrinterDevmode dm = PrinterDevmode::FromBytes(out);
        ASSERT_EQ(Get(dm.watermark(), wm::Text), u"DRAFT");
        ASSERT_EQ(Get(dm.watermark(), wm::Angle), 30);

        print_road::PrintRenderMachine printer;
        print_road::PrintedJob job = printer.Print(dm, 1, [](HDC, int, int, int) {});
        ASSERT_TRUE(job.printed);
        ASSERT_EQ(job.pages.size(), 1u);

        const int w = preview.width - 2 * kPageInset, h = preview.height - 2 * kPageInset;
        const platform::Picture printed = Reduced(job.pages[0], w, h);
        const auto folder = PictureFolder();
        platform::SavePicturePng(preview, folder / (std::string("print-preview-") + code + ".png"));
        platform::SavePicturePng(printed, folder / (std::string("print-page-") + code + ".png"));

        const Ink shown = PreviewInk(preview);
        const Ink paper = PictureInk(printed);
        ASSERT_GT(shown.count, 30);
        ASSERT_GT(paper.count, 30);
        EXPECT_NEAR(paper.cx, shown.cx, 0.08);
        EXPECT_NEAR(paper.cy, shown.cy, 0.08);
        EXPECT_NEAR(paper.right - paper.left, shown.right - shown.left, 0.15);
        EXPECT_NEAR(paper.bottom - paper.top, shown.bottom - shown.top, 0.15);
        EXPECT_LT(paper.slope, 0) << "rising to the right on paper";
        EXPECT_LT(shown.slope, 0) << "rising to the right in the preview";
    }
}

} // namespace
