// The bitmap library the build ships, as the pages load it from the driver
// folder: every picture a page or dialog can ask for is there, at the size
// of the control that shows it, and is a drawing, not a plain swatch.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pages/layout/advanced_dialog.h"
#include "pages/basic/basic_rules.h"
#include "pages/layout/layout_preview.h"
#include "platform/bitmap_file.h"
#include "platform/libraries.h"
#include "platform/resources.h"
#include "resources/printprops_ids.h"
#include "sheet_fixture.h"
#include "tools/preview_settings.h"

namespace {

using platform::TestUser;

enum Page { kBasic = 0, kPaper = 1, kLayout = 2, kWatermark = 3 };

// The picture controls (their ids repeat from dialog to dialog).
enum Control {
    kDuplexPreview,
    kCollatePicture,
    kPaperPicture,
    kBanner,
    kOrientationPicture,
    kSheetPreview,
    kAdvancedPreview,
    kWatermarkPicture,
    kTextWatermarkPicture,
    kBitmapWatermarkPicture,
};

// The pixel size of each picture control, read off the open sheet and the
// dialogs its pages open.
std::map<int, SIZE> ControlSizes(PrintPropsMachine& m) {
    std::map<int, SIZE> sizes;
    auto measure = [&](HWND control, int key) {
        RECT r{};
        ASSERT_NE(control, nullptr) << key;
        GetClientRect(control, &r);
        sizes[key] = SIZE{r.right - r.left, r.bottom - r.top};
    };
    RunDocumentSheet(m.Open(), [&](HWND sheet, TestUser& user) {
        measure(TestUser::PageItem(sheet, IDC_BASIC_DUPLEX_PREVIEW), kDuplexPreview);
        measure(TestUser::PageItem(sheet, IDC_BASIC_COLLATE_PICTURE), kCollatePicture);
        ASSERT_TRUE(user.ChoosePage(sheet, kPaper));
        measure(TestUser::PageItem(sheet, IDC_PAPER_PICTURE), kPaperPicture);
        measure(TestUser::PageItem(sheet, IDC_PAPER_BANNER), kBanner);
        ASSERT_TRUE(user.ChoosePage(sheet, kLayout));
        measure(TestUser::PageItem(sheet, IDC_LAYOUT_PORTRAIT_PICTURE), kOrientationPicture);
        measure(TestUser::PageItem(sheet, IDC_LAYOUT_PREVIEW), kSheetPreview);
        user.WhenDialogWaits([&](HWND dialog) {
            measure(GetDlgItem(dialog, IDC_ADV_PREVIEW), kAdvancedPreview);
            user.Click(GetDlgItem(dialog, IDCANCEL));
        });
        user.Click(TestUser::PageItem(sheet, IDC_LAYOUT_ADVANCED));
        ASSERT_TRUE(user.ChoosePage(sheet, kWatermark));
        measure(TestUser::PageItem(sheet, IDC_WM_PICTURE_1), kWatermarkPicture);
        user.WhenDialogWaits([&](HWND dialog) {
            measure(GetDlgItem(dialog, IDC_WMD_PICTURE_1), kTextWatermarkPicture);
            user.Click(GetDlgItem(dialog, IDCANCEL));
        });
        user.Click(TestUser::PageItem(sheet, IDC_WM_NEW_TEXT));
        user.WhenDialogWaits([&](HWND dialog) {
            measure(GetDlgItem(dialog, IDC_BMD_PICTURE_1), kBitmapWatermarkPicture);
            user.Click(GetDlgItem(dialog, IDCANCEL));
        });
        user.Click(TestUser::PageItem(sheet, IDC_WM_NEW_BITMAP));
        user.PressSheetButton(sheet, IDCANCEL);
    });
    return sizes;
}

// Every picture id the pages' own lookups can give, with the controls it is
// shown in.
std::map<int, std::set<int>> PicturesByControl() {
    std::map<int, std::set<int>> shown;
    for (int orientation = 1; orientation <= 2; ++orientation)
        for (int duplex = 1; duplex <= 3; ++duplex)
            shown[printprops::DuplexPreviewBitmap(duplex, orientation)].insert(kDuplexPreview);
    for (int collate = 0; collate <= 1; ++collate)
        for (int reverse = 0; reverse <= 1; ++reverse)
            shown[printprops::CollatePicture(collate, reverse)].insert(kCollatePicture);
    picture_art::ForEachSheetPreviewSettings([&](const printprops::SheetPreviewSettings& s) {
        if (int id = printprops::SheetPreviewBitmap(s))
            shown[id].insert(kSheetPreview);
    });
    for (int bits = 0; bits < 8; ++bits)
        shown[static_cast<int>(AdvancedDialog::PreviewBitmapId(bits & 1, (bits >> 1) & 1, (bits >> 2) & 1))]
            .insert(kAdvancedPreview);
    for (int id : {IDB_PAPER_PICTURE, IDB_PAPER_IMAGE})
        shown[id].insert(kPaperPicture);
    // The banner also sits, centred and cut, in the Watermark page's third box.
    shown[IDB_BANNER].insert(kBanner);
    for (int id : {IDB_PORTRAIT, IDB_LANDSCAPE})
        shown[id].insert(kOrientationPicture);
    for (int id : {IDB_WM_PICTURE_1, IDB_WM_PICTURE_2})
        shown[id].insert(kWatermarkPicture);
    for (int id : {IDB_WMD_PICTURE_1, IDB_WMD_PICTURE_2, IDB_WMD_PICTURE_3})
        shown[id].insert(kTextWatermarkPicture);
    for (int id : {IDB_BMD_PICTURE_1, IDB_BMD_PICTURE_2})
        shown[id].insert(kBitmapWatermarkPicture);
    return shown;
}

struct Pixel {
    int red, green, blue;
    int Luma() const { return (30 * red + 59 * green + 11 * blue) / 100; }
    bool operator<(const Pixel& o) const {
        return red != o.red ? red < o.red : green != o.green ? green < o.green : blue < o.blue;
    }
};

std::vector<Pixel> PixelsOf(const platform::DecodedBitmap& b) {
    std::vector<Pixel> out;
    for (LONG y = 0; y < b.height; ++y)
        for (LONG x = 0; x < b.width; ++x) {
            const std::uint8_t* row = b.rows.data() + static_cast<std::size_t>(y) * b.stride;
            if (b.bitsPerPixel == 8) {
                const platform::PaletteColor c = b.palette.at(row[x]);
                out.push_back({c.red, c.green, c.blue});
            } else {
                const std::uint8_t* p = row + x * (b.bitsPerPixel / 8);
                out.push_back({p[2], p[1], p[0]});
            }
        }
    return out;
}

TEST(PictureLibrary, EveryPictureThePagesShowIsADrawingAtItsControlsSize) {
    PrintPropsMachine m;
    ASSERT_TRUE(m.ok()) << m.installError();
    const std::map<int, SIZE> sizes = ControlSizes(m);
    ASSERT_EQ(sizes.size(), 10u);

    const std::u16string path = std::u16string(kPluginFolder) + u"7306ResBmp.dll";
    HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(library, nullptr);
    const std::map<int, std::set<int>> shown = PicturesByControl();
    EXPECT_GT(shown.size(), 270u);
    std::map<std::vector<Pixel>, int> seen;
    SIZE plain{};
    {
        HBITMAP handle = LoadBitmapW(library, MAKEINTRESOURCEW(IDB_ADV_PLAIN));
        std::shared_ptr<platform::DecodedBitmap> bits = platform::LookupBitmap(handle);
        ASSERT_TRUE(bits);
        plain = SIZE{bits->width, bits->height};
        platform::RemoveBitmap(handle);
    }
    for (const auto& [id, controls] : shown) {
        SCOPED_TRACE("picture " + std::to_string(id));
        HBITMAP handle = LoadBitmapW(library, MAKEINTRESOURCEW(id));
        std::shared_ptr<platform::DecodedBitmap> bits = platform::LookupBitmap(handle);
        ASSERT_TRUE(bits);
        ASSERT_TRUE(bits->bitsPerPixel == 8 || bits->bitsPerPixel == 24);
        // Within every control that shows it, and as wide or as high as one;
        // the advanced previews all take the plain page's size, which is
        // the sheet preview's one-page picture too.
        bool fills = false;
        for (int control : controls) {
            const SIZE box = sizes.at(control);
            EXPECT_LE(bits->width, box.cx) << control;
            EXPECT_LE(bits->height, box.cy) << control;
            fills = fills || bits->width == box.cx || bits->height == box.cy;
        }
        if (controls == std::set<int>{kAdvancedPreview}) {
            EXPECT_EQ(bits->width, plain.cx);
            EXPECT_EQ(bits->height, plain.cy);
        } else {
            EXPECT_TRUE(fills);
        }
        // A drawing: several colours, dark lines and light ground.
        const std::vector<Pixel> pixels = PixelsOf(*bits);
        const std::set<Pixel> colours(pixels.begin(), pixels.end());
        EXPECT_GE(colours.size(), 4u);
        const auto dark =
            std::count_if(pixels.begin(), pixels.end(), [](const Pixel& p) { return p.Luma() < 100; });
        const auto light =
            std::count_if(pixels.begin(), pixels.end(), [](const Pixel& p) { return p.Luma() > 180; });
        EXPECT_GT(dark, 20);
        EXPECT_GT(light, 20);
        // And each one its own.
        auto [other, added] = seen.emplace(pixels, id);
        EXPECT_TRUE(added) << "the same as picture " << other->second;
        platform::RemoveBitmap(handle);
    }
    FreeLibrary(library);
}

} // namespace
