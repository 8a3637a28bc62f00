// Pictures of dialogs, compared with stored references; on a difference the
// actual picture is written beside the build for a person to look at.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>

#include "platform/controls.h"
#include "platform/window_picture.h"
#include "windows_fixture.h"

namespace {

using Pictures = WindowsDialogFixture;

INT_PTR DrawsItsButton(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        for (const char16_t* text : {u"A4", u"Letter"})
            SendDlgItemMessageW(dialog, IDC_PAPER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendDlgItemMessageW(dialog, IDC_PAPER, CB_SETCURSEL, 1, 0);
        for (const char16_t* text : {u"Anna", u"Bert"})
            SendDlgItemMessageW(dialog, IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendDlgItemMessageW(dialog, IDC_LIST, LB_SETCURSEL, 0, 0);
        TCITEMW tab{TCIF_TEXT, 0, 0, const_cast<LPWSTR>(u"General"), 0, 0, 0};
        SendDlgItemMessageW(dialog, IDC_TABS, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&tab));
        SendDlgItemMessageW(dialog, IDC_PROGRESS, PBM_SETPOS, 40, 0);
        SetDlgItemTextW(dialog, IDC_COPIES, u"2");
        CheckDlgButton(dialog, IDC_DUPLEX, BST_CHECKED);
        CheckRadioButton(dialog, IDC_PORTRAIT, IDC_LANDSCAPE, IDC_LANDSCAPE);
        return FALSE; // no focus: nothing highlighted in the picture
    }
    if (message == WM_DRAWITEM) {
        // The owner paints its button: a green face.
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
        FillRect(dis->hDC, &dis->rcItem, green);
        DeleteObject(green);
        return TRUE;
    }
    return FALSE;
}

void ExpectLikeReference(const platform::Picture& actual, const char* name) {
    auto reference = std::filesystem::path(ZERUV_FIXTURES) / name;
    platform::Picture expected;
    bool same = platform::LoadPicturePng(reference, expected) && expected.width == actual.width &&
                expected.height == actual.height && expected.pixels == actual.pixels;
    if (!same) {
        auto written = platform_testing::BuildBinDir() / (std::filesystem::path(name).stem().string() + ".actual.png");
        platform::SavePicturePng(actual, written);
        ADD_FAILURE() << "the picture differs from " << reference << "; actual picture: " << written;
    }
}

TEST_F(Pictures, ControlsDialogLooksAsTheReference) {
    HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, DrawsItsButton, 0);
    ASSERT_NE(dialog, nullptr);
    platform::Picture picture;
    ASSERT_TRUE(platform::PictureOfWindow(dialog, picture));
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_GT(picture.width, client.right); // framed, with a title bar
    // The owner-drawn button's face is its owner's green.
    HWND drawn = GetDlgItem(dialog, IDC_DRAWN);
    POINT at{3, 3};
    MapWindowPoints(drawn, dialog, &at, 1);
    LONG frameX = (picture.width - client.right) / 2, frameY = picture.height - client.bottom - frameX;
    EXPECT_EQ(picture.pixels[static_cast<std::size_t>((at.y + frameY) * picture.width + at.x + frameX)], 0x00A000u);
    ExpectLikeReference(picture, "windows_controls.png");
    DestroyWindow(dialog);
}

TEST_F(Pictures, MirroredDialogPlacesItsControlsFromTheRight) {
    HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_MIRRORED), nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(GetWindowLongW(GetDlgItem(dialog, IDOK), GWL_EXSTYLE) & WS_EX_LAYOUTRTL); // inherited
    platform::Picture picture;
    ASSERT_TRUE(platform::PictureOfWindow(dialog, picture));
    ExpectLikeReference(picture, "windows_mirrored.png");
    EXPECT_TRUE(platform::SaveWindowPng(dialog, machine.root() / "mirrored.png"));
    DestroyWindow(dialog);
}

// A group box on top of its siblings frames them: what lies inside it shows.
TEST_F(Pictures, GroupBoxShowsWhatItFrames) {
    HWND parent = CreateWindowExW(0, WC_STATICW, nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 120, 80, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND black = CreateWindowExW(0, WC_STATICW, nullptr, WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 20, 30, 40, 20, parent,
                                 nullptr, nullptr, nullptr);
    HWND group = CreateWindowExW(0, WC_BUTTONW, u"Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 5, 5, 110, 70, parent,
                                 nullptr, nullptr, nullptr);
    SetWindowPos(group, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    platform::Picture picture;
    ASSERT_TRUE(platform::PictureOfWindow(parent, picture));
    auto at = [&](LONG x, LONG y) { return picture.pixels[static_cast<std::size_t>(y * picture.width + x)]; };
    EXPECT_EQ(at(40, 40), 0x000000u); // the black static inside
    EXPECT_EQ(at(80, 40), at(2, 40)); // the parent, as outside the box
    EXPECT_NE(at(80, 74), at(80, 40)); // the frame's lower edge
    DestroyWindow(black);
    DestroyWindow(parent);
}

// A parent that erases in red and has its static controls draw over it
// (transparent text, the null brush), as skinned pages do.
LRESULT ShowsThroughItsControls(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(window, &r);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(reinterpret_cast<HDC>(wParam), &r, red);
        DeleteObject(red);
        return 1;
    }
    if (message == WM_CTLCOLORSTATIC) {
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// On a parent that answers the null brush the group box's label lies on the
// parent's picture: the frame's top line stops at it, runs on past it.
TEST_F(Pictures, AGroupBoxLabelOnTheParentsPictureBreaksTheFrame) {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = ShowsThroughItsControls;
    cls.lpszClassName = u"ShowsThroughItsControls";
    ASSERT_TRUE(RegisterClassExW(&cls));
    HWND parent = CreateWindowExW(0, u"ShowsThroughItsControls", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 200, 80,
                                  nullptr, nullptr, nullptr, nullptr);
    // A label of blanks: nothing of it is drawn but the room it takes.
    HWND group = CreateWindowExW(0, WC_BUTTONW, u"          ", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 10, 10, 180, 60,
                                 parent, nullptr, nullptr, nullptr);
    platform::Picture picture;
    ASSERT_TRUE(platform::PictureOfWindow(parent, picture));
    auto at = [&](LONG x, LONG y) { return picture.pixels[static_cast<std::size_t>(y * picture.width + x)]; };
    // The top line's row: the first row below the box's top that is not all red.
    LONG line = 10;
    while (line < 40 && at(150, line) == 0xFF0000u)
        ++line;
    ASSERT_LT(line, 40);
    EXPECT_NE(at(12, line), 0xFF0000u) << "the line before the label";
    for (LONG x = 22; x < 30; ++x)
        EXPECT_EQ(at(x, line), 0xFF0000u) << "under the label at " << x;
    DestroyWindow(group);
    DestroyWindow(parent);
    UnregisterClassW(u"ShowsThroughItsControls", nullptr);
}

// The focus rectangle inverts every other pixel of its frame, as Windows
// draws it: dotted on white and on black alike, and gone when drawn again.
TEST(FocusRect, InvertsEveryOtherPixelOfItsFrame) {
    for (const std::uint32_t ground : {0xFFFFFFu, 0x000000u}) {
        BITMAPINFO bmi{};
        bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 20, -10, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        auto* pixels = static_cast<std::uint32_t*>(bits);
        std::fill_n(pixels, 200, ground);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        const RECT frame{2, 2, 18, 8};
        ASSERT_TRUE(DrawFocusRect(dc, &frame));
        auto at = [&](LONG x, LONG y) { return pixels[y * 20 + x] & 0xFFFFFFu; };
        const std::uint32_t inverted = ~ground & 0xFFFFFF;
        for (LONG y = 0; y < 10; ++y)
            for (LONG x = 0; x < 20; ++x) {
                const bool onFrame = x >= 2 && x < 18 && y >= 2 && y < 8 && (x == 2 || x == 17 || y == 2 || y == 7);
                const std::uint32_t pixel = at(x, y);
                if (!onFrame)
                    EXPECT_EQ(pixel, ground) << x << "," << y;
                else
                    EXPECT_EQ(pixel, (x + y) % 2 ? ground : inverted) << x << "," << y;
            }
        ASSERT_TRUE(DrawFocusRect(dc, &frame));
        for (LONG x = 2; x < 18; ++x)
            EXPECT_EQ(at(x, 2), ground) << "drawn again, at " << x;
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
}

TEST_F(Pictures, ControlsInsideAGroupBoxOrAFrameShowThroughThem) {
    HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_GROUPED), nullptr, DrawsItsButton, 0);
    ASSERT_NE(dialog, nullptr);
    platform::Picture picture;
    ASSERT_TRUE(platform::PictureOfWindow(dialog, picture));
    auto pixelAt = [&](HWND control, POINT at) {
        MapWindowPoints(control, dialog, &at, 1);
        return picture.pixels[static_cast<std::size_t>(at.y * picture.width + at.x)];
    };
    EXPECT_EQ(pixelAt(GetDlgItem(dialog, IDC_DRAWN), {3, 3}), 0x00A000u) << "the button inside the group box and the frame";
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    std::uint32_t facePixel = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    RECT group;
    GetClientRect(GetDlgItem(dialog, IDC_GROUP), &group);
    EXPECT_EQ(pixelAt(GetDlgItem(dialog, IDC_GROUP), {group.right - 10, group.bottom - 10}), facePixel)
        << "the dialog's face inside the frame";
    DestroyWindow(dialog);
}

} // namespace

namespace {

// A window that erases with the colour in its user data (or, with none,
// leaves its background alone) and counts its WM_PAINTs in a property.
LRESULT CountsItsPaints(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) {
        auto color = static_cast<COLORREF>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (color) {
            RECT r;
            GetClientRect(window, &r);
            HBRUSH brush = CreateSolidBrush(color);
            FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
            DeleteObject(brush);
        }
        return 1;
    }
    if (message == WM_PAINT) {
        auto painted = reinterpret_cast<std::uintptr_t>(GetPropW(window, u"painted"));
        SetPropW(window, u"painted", reinterpret_cast<HANDLE>(painted + 1));
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterCountsItsPaints() {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = CountsItsPaints;
    cls.lpszClassName = u"CountsItsPaints";
    return RegisterClassExW(&cls) != 0;
}

int PaintsOf(HWND window) { return static_cast<int>(reinterpret_cast<std::uintptr_t>(GetPropW(window, u"painted"))); }

void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

// The message loop paints each window once; a picture then takes what is
// painted, and repaints only what is out of date: a child whose parent
// painted anew after it (its background came from the old parent).
TEST_F(Pictures, APictureRepaintsOnlyWhatIsOutOfDate) {
    ASSERT_TRUE(RegisterCountsItsPaints());
    HWND parent = CreateWindowExW(0, u"CountsItsPaints", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, nullptr,
                                  nullptr, nullptr, nullptr);
    HWND clear = CreateWindowExW(0, u"CountsItsPaints", nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 30, 20, parent, nullptr,
                                 nullptr, nullptr);
    HWND solid = CreateWindowExW(0, u"CountsItsPaints", nullptr, WS_CHILD | WS_VISIBLE, 50, 10, 30, 20, parent, nullptr,
                                 nullptr, nullptr);
    SetWindowLongPtrW(parent, GWLP_USERDATA, RGB(255, 0, 0));
    SetWindowLongPtrW(solid, GWLP_USERDATA, RGB(0, 255, 0));
    PumpMessages();
    EXPECT_EQ(PaintsOf(parent), 1);
    EXPECT_EQ(PaintsOf(clear), 1);
    EXPECT_EQ(PaintsOf(solid), 1);

    platform::Picture picture;
    auto at = [&](LONG x, LONG y) { return picture.pixels[static_cast<std::size_t>(y * picture.width + x)]; };
    ASSERT_TRUE(platform::PictureOfWindow(parent, picture));
    EXPECT_EQ(PaintsOf(parent) + PaintsOf(clear) + PaintsOf(solid), 3) << "all was painted already";
    EXPECT_EQ(at(20, 20), 0xFF0000u) << "the loop's paint showed the parent through the clear child";
    EXPECT_EQ(at(60, 20), 0x00FF00u);

    SetWindowLongPtrW(parent, GWLP_USERDATA, RGB(0, 0, 255));
    InvalidateRect(parent, nullptr, TRUE);
    PumpMessages();
    ASSERT_EQ(PaintsOf(parent), 2);
    ASSERT_TRUE(platform::PictureOfWindow(parent, picture));
    EXPECT_EQ(PaintsOf(clear), 2);
    EXPECT_EQ(PaintsOf(solid), 2);
    EXPECT_EQ(at(5, 5), 0x0000FFu);
    EXPECT_EQ(at(20, 20), 0x0000FFu) << "the clear child shows its parent's new face";
    EXPECT_EQ(at(60, 20), 0x00FF00u);
    ASSERT_TRUE(platform::PictureOfWindow(parent, picture));
    EXPECT_EQ(PaintsOf(parent) + PaintsOf(clear) + PaintsOf(solid), 6) << "a second picture paints nothing";

    // A child painting in the same turn as its parent takes the parent's new
    // face at once, as on a screen.
    SetWindowLongPtrW(parent, GWLP_USERDATA, RGB(255, 255, 0));
    InvalidateRect(parent, nullptr, TRUE);
    InvalidateRect(clear, nullptr, TRUE);
    PumpMessages();
    ASSERT_TRUE(platform::PictureOfWindow(parent, picture));
    EXPECT_EQ(PaintsOf(clear), 3);
    EXPECT_EQ(at(20, 20), 0xFFFF00u);

    // Moved without a redraw, the clear child lies over another part of its
    // parent than the one it took: it is painted again.
    SetWindowPos(clear, nullptr, 10, 35, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
    ASSERT_TRUE(platform::PictureOfWindow(parent, picture));
    EXPECT_EQ(PaintsOf(clear), 4);
    EXPECT_EQ(PaintsOf(solid), 3);
    DestroyWindow(parent);
    UnregisterClassW(u"CountsItsPaints", nullptr);
}

// A child leaving its background alone starts from what its parent painted
// under it; where it sticks out of its parent, from black.
TEST_F(Pictures, AClearChildShowsItsParentAndBlackBeyondIt) {
    ASSERT_TRUE(RegisterCountsItsPaints());
    HWND parent = CreateWindowExW(0, u"CountsItsPaints", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, nullptr,
                                  nullptr, nullptr, nullptr);
    SetWindowLongPtrW(parent, GWLP_USERDATA, RGB(255, 0, 0));
    struct Case {
        RECT at;           // the clear child, in its parent
        POINT inside;      // a point of the child over its parent
        POINT beyond;      // one beyond the parent's edge, or {-1, -1}
    } cases[] = {
        {{10, 10, 90, 50}, {5, 5}, {-1, -1}},
        {{0, 0, 100, 60}, {99, 59}, {-1, -1}},
        {{80, 40, 120, 70}, {5, 5}, {35, 25}},
        {{-20, -10, 30, 20}, {25, 15}, {5, 5}},
    };
    for (const Case& c : cases) {
        HWND child = CreateWindowExW(0, u"CountsItsPaints", nullptr, WS_CHILD | WS_VISIBLE, c.at.left, c.at.top,
                                     c.at.right - c.at.left, c.at.bottom - c.at.top, parent, nullptr, nullptr, nullptr);
        PumpMessages();
        platform::Picture picture;
        ASSERT_TRUE(platform::PictureOfWindow(child, picture));
        auto at = [&](POINT p) { return picture.pixels[static_cast<std::size_t>(p.y * picture.width + p.x)]; };
        EXPECT_EQ(at(c.inside), 0xFF0000u) << c.at.left << "," << c.at.top;
        if (c.beyond.x >= 0)
            EXPECT_EQ(at(c.beyond), 0u) << c.at.left << "," << c.at.top;
        DestroyWindow(child);
    }
    DestroyWindow(parent);
    UnregisterClassW(u"CountsItsPaints", nullptr);
}

// Paints a 4 x 4 blue bitmap stretched over its client, taking the source
// rectangle from its user data: {0, 0, 4, 4} covers it all; a rectangle
// reaching past the bitmap leaves part of the window as it was.
LRESULT StretchesABitmap(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT)
        return DefWindowProcW(window, message, wParam, lParam);
    const auto* source = reinterpret_cast<const RECT*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, -4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::fill_n(static_cast<std::uint32_t*>(bits), 16, 0x0000FFu);
    HDC from = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(from, bitmap);
    RECT r;
    GetClientRect(window, &r);
    StretchBlt(dc, 0, 0, r.right, r.bottom, from, source->left, source->top, source->right - source->left,
               source->bottom - source->top, SRCCOPY);
    SelectObject(from, old);
    DeleteDC(from);
    DeleteObject(bitmap);
    EndPaint(window, &ps);
    return 0;
}

// A window painted in one colour need not have its pixels written until
// something uses them: what a child over it does not paint, a copy out of
// its DC and a drawing on part of it all find that colour.
TEST_F(Pictures, PixelsOfOneColourShowWhereverTheyAreUsed) {
    ASSERT_TRUE(RegisterCountsItsPaints());
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = StretchesABitmap;
    cls.lpszClassName = u"StretchesABitmap";
    ASSERT_TRUE(RegisterClassExW(&cls));
    constexpr std::uint32_t red = 0xFF0000, blue = 0x0000FF;
    platform::Picture picture;
    auto at = [&](LONG x, LONG y) { return picture.pixels[static_cast<std::size_t>(y * picture.width + x)]; };

    HWND parent = CreateWindowExW(0, u"CountsItsPaints", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, nullptr,
                                  nullptr, nullptr, nullptr);
    SetWindowLongPtrW(parent, GWLP_USERDATA, RGB(255, 0, 0));
    const RECT whole{0, 0, 4, 4}, pastTheRight{2, 0, 6, 4};
    HWND covered = CreateWindowExW(0, u"StretchesABitmap", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 40, 60, parent,
                                   nullptr, nullptr, nullptr);
    SetWindowLongPtrW(covered, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&whole));
    HWND half = CreateWindowExW(0, u"StretchesABitmap", nullptr, WS_CHILD | WS_VISIBLE, 50, 0, 40, 60, parent,
                                nullptr, nullptr, nullptr);
    SetWindowLongPtrW(half, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&pastTheRight));
    PumpMessages();
    ASSERT_TRUE(platform::PictureOfWindow(parent, picture));
    EXPECT_EQ(at(0, 0), blue);
    EXPECT_EQ(at(39, 59), blue);
    EXPECT_EQ(at(45, 30), red) << "the parent between its children";
    EXPECT_EQ(at(55, 30), blue) << "the bitmap's half";
    EXPECT_EQ(at(85, 30), red) << "the parent under what the bitmap does not reach";

    // Read as a source and drawn on in part, the parent's picture holds its colour.
    ShowWindow(covered, SW_HIDE);
    ShowWindow(half, SW_HIDE);
    PumpMessages();
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 100, -60, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP copy = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC to = CreateCompatibleDC(nullptr);
    SelectObject(to, copy);
    HDC from = GetDC(parent);
    ASSERT_TRUE(BitBlt(to, 0, 0, 100, 60, from, 0, 0, SRCCOPY));
    EXPECT_EQ(static_cast<std::uint32_t*>(bits)[30 * 100 + 45] & 0xFFFFFF, red);
    ReleaseDC(parent, from);
    InvalidateRect(parent, nullptr, TRUE);
    PumpMessages();
    from = GetDC(parent);
    RECT corner{0, 0, 10, 10};
    FillRect(from, &corner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(parent, from);
    ASSERT_TRUE(platform::PictureOfWindow(parent, picture));
    EXPECT_EQ(at(5, 5), 0u);
    EXPECT_EQ(at(45, 30), red);
    EXPECT_EQ(at(99, 59), red);
    DeleteDC(to);
    DeleteObject(copy);
    DestroyWindow(parent);
    UnregisterClassW(u"StretchesABitmap", nullptr);
    UnregisterClassW(u"CountsItsPaints", nullptr);
}

// A child covering all of its parent hides it and the children under it, but
// not those above it; where nothing covers it the parent shows.
TEST_F(Pictures, ACoveringChildHidesOnlyWhatLiesUnderIt) {
    ASSERT_TRUE(RegisterCountsItsPaints());
    auto make = [](HWND parent, DWORD exStyle, RECT r, COLORREF color) {
        HWND w = CreateWindowExW(exStyle, u"CountsItsPaints", nullptr,
                                 (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, parent, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(w, GWLP_USERDATA, color);
        return w;
    };
    platform::Picture picture;
    auto at = [&](LONG x, LONG y) { return picture.pixels[static_cast<std::size_t>(y * picture.width + x)]; };
    constexpr std::uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, yellow = 0xFFFF00;

    HWND parent = make(nullptr, 0, {0, 0, 100, 60}, RGB(255, 0, 0));
    HWND under = make(parent, 0, {60, 30, 90, 50}, RGB(255, 255, 0));
    HWND cover = make(parent, 0, {0, 0, 100, 60}, RGB(0, 255, 0));
    HWND above = make(parent, 0, {10, 10, 30, 30}, RGB(0, 0, 255));
    SetWindowPos(under, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(above, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    PumpMessages();
    ASSERT_TRUE(platform::PictureOfWindow(parent, picture));
    ASSERT_EQ(picture.width, 100);
    EXPECT_EQ(at(0, 0), green);
    EXPECT_EQ(at(99, 59), green);
    EXPECT_EQ(at(70, 40), green) << "the child under the covering one is hidden";
    EXPECT_EQ(at(15, 15), blue) << "the child above it shows";

    ShowWindow(cover, SW_HIDE);
    ASSERT_TRUE(platform::PictureOfWindow(parent, picture));
    EXPECT_EQ(at(50, 5), red);
    EXPECT_EQ(at(70, 40), yellow);

    // One pixel short of the parent's width: the parent's last column shows;
    // mirrored, its first.
    SetWindowPos(cover, nullptr, 0, 0, 99, 60, SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
    ASSERT_TRUE(platform::PictureOfWindow(parent, picture));
    EXPECT_EQ(at(99, 30), red);
    EXPECT_EQ(at(0, 30), green);
    HWND mirrored = make(nullptr, WS_EX_LAYOUTRTL, {0, 0, 100, 60}, RGB(255, 0, 0));
    make(mirrored, 0, {0, 0, 99, 60}, RGB(0, 255, 0));
    PumpMessages();
    ASSERT_TRUE(platform::PictureOfWindow(mirrored, picture));
    EXPECT_EQ(at(0, 30), red);
    EXPECT_EQ(at(99, 30), green);

    // A window never painted (its parent hidden) is black, whatever the
    // picture held before.
    HWND hidden = make(nullptr, 0, {0, 0, 100, 60}, RGB(0, 0, 255));
    HWND unpainted = make(hidden, 0, {0, 0, 100, 60}, RGB(0, 255, 0));
    ShowWindow(hidden, SW_HIDE);
    ASSERT_TRUE(platform::PictureOfWindow(parent, picture));
    ASSERT_TRUE(platform::PictureOfWindow(unpainted, picture));
    EXPECT_EQ(std::count(picture.pixels.begin(), picture.pixels.end(), 0u), 100 * 60);
    DestroyWindow(hidden);
    DestroyWindow(mirrored);
    DestroyWindow(parent);
    UnregisterClassW(u"CountsItsPaints", nullptr);
}

} // namespace

namespace {

// Pixels of the picture's lower strip (the button row), left and right half,
// that differ from the box's face.
std::pair<int, int> MarkedInButtonRow(const platform::Picture& p) {
    const std::uint32_t face = p.pixels[static_cast<std::size_t>(p.height - 10) * p.width + p.width / 2];
    int left = 0, right = 0;
    for (LONG y = p.height - 40; y < p.height - 8; ++y)
        for (LONG x = 8; x < p.width - 8; ++x)
            if (p.pixels[static_cast<std::size_t>(y) * p.width + x] != face)
                ++(x < p.width / 2 ? left : right);
    return {left, right};
}

TEST_F(Pictures, MessageBoxShowsItsTextAndButtonsMirroredWhenReadingFromTheRight) {
    platform::MessageBoxRecord box{nullptr, u"Leave the wizard?", u"Setup", MB_OKCANCEL, IDOK, true};
    platform::Picture ltr, rtl;
    ASSERT_TRUE(platform::PictureOfMessageBox(box, ltr));
    box.type |= MB_RTLREADING | MB_RIGHT;
    ASSERT_TRUE(platform::PictureOfMessageBox(box, rtl));
    ASSERT_EQ(ltr.width, rtl.width);
    EXPECT_GT(ltr.width, 300);
    auto [ltrLeft, ltrRight] = MarkedInButtonRow(ltr);
    auto [rtlLeft, rtlRight] = MarkedInButtonRow(rtl);
    EXPECT_GT(ltrRight, 0);
    EXPECT_EQ(ltrLeft, 0) << "buttons sit at the right";
    EXPECT_GT(rtlLeft, 0);
    EXPECT_EQ(rtlRight, 0) << "mirrored: buttons sit at the left";
}

} // namespace

namespace {

// Blank lines between paragraphs stay blank lines when words are wrapped.
TEST(DrawText, WordBreakKeepsEmptyLines) {
    HDC dc = CreateCompatibleDC(nullptr);
    const auto height = [dc](const char16_t* text) {
        RECT r{0, 0, 400, 0};
        DrawTextW(dc, text, -1, &r, DT_WORDBREAK | DT_CALCRECT);
        return r.bottom - r.top;
    };
    const LONG line = height(u"a");
    ASSERT_GT(line, 0);
    EXPECT_EQ(height(u"a\nb"), 2 * line);
    EXPECT_EQ(height(u"a\n\nb"), 3 * line);
    EXPECT_EQ(height(u"a\r\n\r\n\r\nb"), 4 * line);
    DeleteDC(dc);
}

} // namespace

namespace {

// Text on a window's picture is anti-aliased, as on screen: its edges are
// grey between the text's colour and the face's; small Chinese characters
// keep their strokes. Text a program draws on its own bitmap stays one-bit.
TEST_F(Pictures, TextOnWindowsIsSmoothedGreyOnScreenOnly) {
    HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 60, nullptr, nullptr, nullptr,
                                  nullptr);
    HWND latin = CreateWindowExW(0, u"Static", u"Right, then down", WS_CHILD | WS_VISIBLE, 4, 4, 190, 16, parent,
                                 nullptr, nullptr, nullptr);
    HWND chinese = CreateWindowExW(0, u"Static", u"关于 精细", WS_CHILD | WS_VISIBLE, 4, 30, 190, 16, parent, nullptr,
                                   nullptr, nullptr);
    LOGFONTW lf{};
    lf.lfHeight = -11;
    std::u16string face = u"DejaVu Sans Condensed";
    face.copy(lf.lfFaceName, face.size());
    HFONT font = CreateFontIndirectW(&lf);
    SendMessageW(latin, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(chinese, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    platform::Picture picture;
    ASSERT_TRUE(platform::PictureOfWindow(parent, picture));
    EXPECT_TRUE(platform::SavePicturePng(picture, platform_testing::BuildBinDir() / "smooth_text.actual.png"));
    auto shades = [&](LONG top, LONG bottom) {
        std::set<std::uint32_t> seen;
        for (LONG y = top; y < bottom; ++y)
            for (LONG x = 0; x < picture.width; ++x)
                seen.insert(picture.pixels[static_cast<std::size_t>(y * picture.width + x)]);
        return seen.size();
    };
    EXPECT_GT(shades(4, 20), 4u) << "edges in greys between black and the face";
    EXPECT_GT(shades(30, 46), 2u) << "the Chinese characters are drawn";

    // The same text on a program's own bitmap: black and white only.
    HDC hdc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 120, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(hdc, bitmap);
    SelectObject(hdc, font);
    RECT all{0, 0, 120, 16};
    FillRect(hdc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    TextOutW(hdc, 0, 0, u"Right, then down", 16);
    std::set<std::uint32_t> plain(static_cast<std::uint32_t*>(bits), static_cast<std::uint32_t*>(bits) + 120 * 16);
    EXPECT_EQ(plain.size(), 2u);
    DeleteDC(hdc);
    DeleteObject(bitmap);
    DestroyWindow(parent);
    DeleteObject(font);
}

} // namespace
