// Icons: reading icon groups from modules, stock icons, drawing through the
// mask, the icons a window carries and the caption that shows them.
#include <gtest/gtest.h>

#include <algorithm>

#include "../tests/fixtures/fixture_ids.h"
#include "platform/bytes.h"
#include "platform/gdi.h"
#include "platform/icons.h"
#include "platform/libraries.h"
#include "platform/bitmap_file.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/test_user.h"
#include "platform/window.h"
#include "platform/window_picture.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"

using namespace platform;

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;

// A white 32-bit DIB section in a memory DC, to draw icons on.
struct Canvas {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    std::uint32_t* bits = nullptr;
    LONG width;
    explicit Canvas(LONG size) : width(size) {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* raw = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
        bits = static_cast<std::uint32_t*>(raw);
        SelectObject(dc, bitmap);
        std::fill(bits, bits + size * size, kWhite);
    }
    ~Canvas() {
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    std::uint32_t at(LONG x, LONG y) const { return bits[y * width + x] & 0xFFFFFF; }
};

class Icons : public ::testing::Test {
protected:
    void SetUp() override {
        platform_testing::InstallProgram("7306enus.dll", u"C:\\Fax\\7306enus.dll");
        module = LoadLibraryExW(u"C:\\Fax\\7306enus.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override {
        if (module)
            FreeLibrary(module);
    }
    platform_testing::TempMachine machine;
    HMODULE module = nullptr;
};

// two_sizes.ico: 32x32 with the left half red and the right half
// see-through; 16x16 all blue. The standard size is the 32x32 one.
TEST_F(Icons, LoadsTheStandardSizeAndDrawsThroughItsMask) {
    HICON icon = LoadIconW(module, MAKEINTRESOURCEW(IDI_TWO_SIZES));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCEW(IDI_TWO_SIZES)), icon) << "loaded icons are shared";
    Canvas canvas(40);
    ASSERT_TRUE(DrawIcon(canvas.dc, 4, 4, icon));
    EXPECT_EQ(canvas.at(4, 4), kRed);
    EXPECT_EQ(canvas.at(19, 35), kRed);
    EXPECT_EQ(canvas.at(20, 4), kWhite) << "the see-through half keeps what lay there";
    EXPECT_EQ(canvas.at(35, 35), kWhite);
    EXPECT_EQ(canvas.at(3, 3), kWhite) << "nothing outside the icon";
    EXPECT_EQ(canvas.at(4, 36), kWhite);
    EXPECT_TRUE(DestroyIcon(icon));
}

// A mirrored DC draws an icon mirrored in the place its rectangle mirrors
// to, as Windows draws icons in mirrored windows; what lies under its
// see-through half stays.
TEST_F(Icons, AMirroredDcDrawsTheIconMirrored) {
    HICON icon = LoadIconW(module, MAKEINTRESOURCEW(IDI_TWO_SIZES));
    ASSERT_NE(icon, nullptr);
    Canvas canvas(40);
    SetLayout(canvas.dc, LAYOUT_RTL);
    ASSERT_TRUE(DrawIcon(canvas.dc, 4, 4, icon)); // device columns 35 down to 4
    EXPECT_EQ(canvas.at(35, 4), kRed);
    EXPECT_EQ(canvas.at(20, 35), kRed);
    EXPECT_EQ(canvas.at(19, 4), kWhite) << "the see-through half, now on the left";
    EXPECT_EQ(canvas.at(4, 35), kWhite);
    EXPECT_EQ(canvas.at(36, 4), kWhite) << "nothing outside the icon";
}

TEST_F(Icons, MissingIconsAndUnknownHandlesFailWithTheirErrors) {
    platform_testing::InstallProgram("windows_dialogs.dll", u"C:\\Fax\\windows_dialogs.dll");
    HMODULE noIcons = LoadLibraryExW(u"C:\\Fax\\windows_dialogs.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(noIcons, nullptr);
    struct Case {
        HMODULE module;
        LPCWSTR name;
        DWORD error;
    } cases[] = {
        {module, MAKEINTRESOURCEW(999), ERROR_RESOURCE_NAME_NOT_FOUND},
        {module, u"NOSUCHICON", ERROR_RESOURCE_NAME_NOT_FOUND},
        {module, MAKEINTRESOURCEW(IDB_LOGO), ERROR_RESOURCE_NAME_NOT_FOUND}, // a bitmap, not an icon
        {noIcons, MAKEINTRESOURCEW(IDI_TWO_SIZES), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {nullptr, MAKEINTRESOURCEW(IDI_TWO_SIZES), ERROR_RESOURCE_NAME_NOT_FOUND}, // not a stock icon
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(LoadIconW(c.module, c.name), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    FreeLibrary(noIcons);
    Canvas canvas(8);
    HICON bogus = reinterpret_cast<HICON>(0x1234);
    SetLastError(0);
    EXPECT_FALSE(DestroyIcon(bogus));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_CURSOR_HANDLE));
    EXPECT_FALSE(DrawIcon(canvas.dc, 0, 0, bogus));
    EXPECT_EQ(canvas.at(0, 0), kWhite);
}

TEST_F(Icons, StockIconsAreSharedDistinctAndDrawn) {
    std::vector<HICON> seen;
    for (LPCWSTR id : {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK}) {
        HICON icon = LoadIconW(nullptr, id);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(LoadIconW(nullptr, id), icon);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), icon), 0);
        seen.push_back(icon);
        Canvas canvas(32);
        ASSERT_TRUE(DrawIcon(canvas.dc, 0, 0, icon));
        EXPECT_GT(std::count_if(canvas.bits, canvas.bits + 32 * 32, [](std::uint32_t p) { return (p & kWhite) != kWhite; }),
                  100)
            << "a good part is drawn";
        EXPECT_EQ(canvas.at(0, 0), kWhite) << "the corner shows through";
    }
    EXPECT_EQ(LoadIconW(nullptr, IDI_ERROR), LoadIconW(nullptr, IDI_HAND));
}

// The icons pages and message boxes show: a stock icon at the size asked,
// drawn by an icon static; a box's icon leads its text in its picture.
TEST_F(Icons, IconStaticsAndMessageBoxesShowTheirIcons) {
    HICON small = static_cast<HICON>(LoadImageW(nullptr, IDI_INFORMATION, IMAGE_ICON, 16, 16, 0));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(platform::IconSizeOf(small).cx, 16);
    EXPECT_EQ(LoadImageW(nullptr, IDI_INFORMATION, IMAGE_ICON, 0, 0, 0), LoadIconW(nullptr, IDI_INFORMATION));

    // In a mirrored window too, from the control's right edge.
    platform::Picture picture;
    for (DWORD layout : {DWORD{0}, DWORD{WS_EX_LAYOUTRTL}}) {
        SCOPED_TRACE(layout);
        HWND parent = CreateWindowExW(layout, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr,
                                      nullptr, nullptr);
        HWND info = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_ICON, 4, 4, 20, 20, parent,
                                    nullptr, nullptr, nullptr);
        SendMessageW(info, STM_SETICON, reinterpret_cast<WPARAM>(small), 0);
        ASSERT_TRUE(platform::PictureOfWindow(parent, picture));
        auto at = [&](int x, int y) {
            return picture.pixels[static_cast<std::size_t>(y * picture.width + (layout ? 39 - x : x))];
        };
        EXPECT_EQ(at(4 + 3, 4 + 8), 0x2050D0u) << "the blue disc";
        EXPECT_EQ(at(4 + 18, 4 + 18), at(30, 30)) << "nothing beyond the icon's 16 pixels";
        DestroyWindow(parent);
    }

    platform::MessageBoxRecord box{nullptr, u"Saved.", u"Fax", MB_OK | MB_ICONINFORMATION, IDOK, true};
    ASSERT_TRUE(platform::PictureOfMessageBox(box, picture));
    std::size_t blue = std::count(picture.pixels.begin(), picture.pixels.end(), 0x2050D0u);
    EXPECT_GT(blue, 300u);
    box.type = MB_OK | MB_ICONWARNING;
    ASSERT_TRUE(platform::PictureOfMessageBox(box, picture));
    EXPECT_GT(std::count(picture.pixels.begin(), picture.pixels.end(), 0xF0C000u), 200);
    box.type = MB_OK;
    ASSERT_TRUE(platform::PictureOfMessageBox(box, picture));
    EXPECT_EQ(std::count(picture.pixels.begin(), picture.pixels.end(), 0x2050D0u), 0);
}

// One icon image as a resource holds it: header of doubled height, palette,
// colour rows and mask rows, both bottom first.
std::vector<std::uint8_t> iconImage(WORD bpp, const std::vector<std::uint8_t>& palette,
                                    const std::vector<std::uint8_t>& colourRows,
                                    const std::vector<std::uint8_t>& maskRows) {
    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    w.u32le(40);
    w.i32le(2);
    w.i32le(4);
    w.u16le(1);
    w.u16le(bpp);
    w.zeros(16);
    w.u32le(static_cast<std::uint32_t>(palette.size() / 4)); // colours used
    w.u32le(0);
    w.bytes(palette);
    w.bytes(colourRows);
    w.bytes(maskRows);
    return out;
}

TEST(IconImages, ColoursAndSeeThroughPixelsDecode) {
    // 2x2, 4 bits: palette 0 black, 1 red, 2 blue. Top row: red, blue; bottom row: blue, red.
    std::vector<std::uint8_t> palette = {0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
    std::vector<std::uint8_t> fourBit = {0x21, 0, 0, 0, 0x12, 0, 0, 0};
    // Mask bottom row first: the bottom row's right pixel and the top row's left one see-through.
    std::vector<std::uint8_t> mask = {0x40, 0, 0, 0, 0x80, 0, 0, 0};
    IconImage image;
    DWORD error = 0;
    ASSERT_TRUE(DecodeIconImage(iconImage(4, palette, fourBit, mask), image, error));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.colors, (std::vector<std::uint32_t>{kRed, kBlue, kBlue, kRed}));
    EXPECT_EQ(image.clear, (std::vector<bool>{true, false, false, true}));

    // 32 bits with alpha: the alpha channel decides, not the mask.
    std::vector<std::uint8_t> thirtyTwo = {255, 0, 0, 255, 0, 0, 255, 0,   // bottom: blue opaque, red clear
                                           0, 0, 255, 200, 255, 0, 0, 100}; // top: red opaque, blue clear
    ASSERT_TRUE(DecodeIconImage(iconImage(32, {}, thirtyTwo, std::vector<std::uint8_t>(8, 0)), image, error));
    EXPECT_EQ(image.colors, (std::vector<std::uint32_t>{kRed, kBlue, kBlue, kRed}));
    EXPECT_EQ(image.clear, (std::vector<bool>{false, true, false, true}));

    struct Broken {
        std::vector<std::uint8_t> bytes;
        const char* why;
    } broken[] = {
        {std::vector<std::uint8_t>(10, 0), "shorter than a header"},
        {iconImage(4, palette, fourBit, {}), "the mask is missing"},
        {[&] {
             auto b = iconImage(4, palette, fourBit, mask);
             PutU32LE(b, 8, 3);
             return b;
         }(), "an odd doubled height"},
        {[&] {
             auto b = iconImage(4, palette, fourBit, mask);
             PutU32LE(b, 8, 0x40000000);
             return b;
         }(), "a height far beyond the data"},
    };
    for (const auto& b : broken) {
        EXPECT_FALSE(DecodeIconImage(b.bytes, image, error)) << b.why;
        EXPECT_EQ(error, DWORD(ERROR_INVALID_DATA)) << b.why;
    }
}

TEST_F(Icons, WindowsKeepTheirBigAndSmallIconsAndTheCaptionShowsTheSmallOne) {
    HICON icon = LoadIconW(module, MAKEINTRESOURCEW(IDI_TWO_SIZES));
    HICON other = LoadIconW(nullptr, IDI_APPLICATION);
    HWND window = CreateWindowExW(0, u"STATIC", u"Title", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0,
                                  200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    auto get = [&](WPARAM which) { return reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0)); };
    auto set = [&](WPARAM which, HICON to) {
        return reinterpret_cast<HICON>(SendMessageW(window, WM_SETICON, which, reinterpret_cast<LPARAM>(to)));
    };
    EXPECT_EQ(get(ICON_BIG), nullptr);
    EXPECT_EQ(get(ICON_SMALL2), nullptr);
    EXPECT_EQ(set(ICON_BIG, other), nullptr);
    EXPECT_EQ(get(ICON_SMALL), nullptr);
    EXPECT_EQ(get(ICON_SMALL2), other) << "no small icon: the big one stands in";
    EXPECT_EQ(set(ICON_BIG, icon), other) << "the one replaced comes back";
    EXPECT_EQ(set(ICON_SMALL, icon), nullptr);
    EXPECT_EQ(get(ICON_BIG), icon);
    EXPECT_EQ(get(ICON_SMALL), icon);
    EXPECT_EQ(get(ICON_SMALL2), icon);

    // The caption shows the icon at the small size left of the title:
    // the fixture's left half red, its right half the caption's colour.
    Picture picture;
    ASSERT_TRUE(PictureOfWindow(window, picture));
    auto px = [&](LONG x, LONG y) { return picture.pixels[std::size_t(y * picture.width + x)]; };
    const LONG left = 3 + 2, top = 3 + 1; // frame, then the icon's inset in the caption
    EXPECT_EQ(px(left, top), kRed);
    EXPECT_EQ(px(left + 7, top + 15), kRed);
    EXPECT_EQ(px(left + 8, top), px(left - 1, top)) << "the see-through half shows the caption";
    DestroyWindow(window);
}

} // namespace
