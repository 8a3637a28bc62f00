// Pictures of the cover page, for a person to look at: the three styles in
// English, Simplified Chinese, Hebrew and Arabic, and the settings dialog, in the
// build folder's test-output/faxcontacts.
#include <filesystem>

#include "cover/cover_defaults.h"
#include "cover/cover_dialog.h"
#include "cover/cover_painter.h"
#include "main_window_fixture.h"
#include "platform/window_picture.h"

using namespace contacts_test;

namespace {

std::filesystem::path PictureFolder() {
    auto folder = platform_testing::BuildBinDir().parent_path() / "test-output" / "faxcontacts";
    std::filesystem::create_directories(folder);
    return folder;
}

// The page at half size: a pixel is black when any of its four is.
platform::Picture HalfSize(const CoverCanvas& canvas, int width, int height) {
    platform::Picture picture;
    picture.width = width / 2;
    picture.height = height / 2;
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    auto pixels = canvas.Pixels();
    for (LONG y = 0; y < picture.height; ++y)
        for (LONG x = 0; x < picture.width; ++x) {
            bool black = false;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    black |= pixels[static_cast<std::size_t>(2 * y + dy) * canvas.Stride() + 2 * x + dx] != 255;
            picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = black ? 0 : 0xFFFFFF;
        }
    return picture;
}

class CoverPicturesTest : public ContactsTest {};

TEST_F(CoverPicturesTest, ThreeStylesInThreeLanguages) {
    struct Language {
        int number;
        const char* name;
        std::u16string to, from, subject, date, note;
    };
    const Language languages[] = {
        {5, "english", u"Ann Smith, Sales", u"Bob Jones", u"Quarterly figures", u"12/01/2026",
         u"Please find the figures attached.\r\nCall me when they arrive."},
        {1, "chinese", u"张伟", u"李娜", u"季度报表", u"2026/12/01", u"请查收附件中的报表。\r\n收到后请回电。"},
        {12, "hebrew", u"דנה כהן", u"יוסי לוי", u"נתונים רבעוניים 2026", u"01/12/2026",
         u"מצורפים הנתונים.\r\nנא להתקשר כשיגיעו."},
        {13, "arabic", u"أحمد", u"سارة", u"الأرقام الفصلية", u"01/12/2026", u"يرجى الاطلاع على الأرقام المرفقة."},
    };
    const std::pair<int, const char*> styles[] = {{15, "standard"}, {16, "concise"}, {17, "business"}};
    for (const Language& l : languages) {
        for (auto [style, styleName] : styles) {
            CoverPainter painter;
            painter.CreateDrawingObjects();
            painter.m_nStyle = style;
            painter.m_nLanguage = l.number;
            painter.m_strTo = l.to;
            painter.m_strFrom = l.from;
            painter.m_strSubject = l.subject;
            painter.m_strDate = l.date;
            painter.m_strNote = l.note;
            CoverCanvas canvas(painter.m_nPageWidth, painter.m_nPageHeight, l.number);
            ASSERT_TRUE(canvas.Ok());
            painter.DrawPage(canvas);
            const auto file = PictureFolder() / (std::string("cover-") + styleName + "-" + l.name + ".png");
            EXPECT_TRUE(platform::SavePicturePng(HalfSize(canvas, painter.m_nPageWidth, painter.m_nPageHeight), file));
            EXPECT_TRUE(std::filesystem::exists(file));
        }
    }
}

class CoverDialogPictureTest : public MainWindowTest {
protected:
    CoverDialogPictureTest() : MainWindowTest(true) {}
};

TEST_F(CoverDialogPictureTest, SettingsDialogInEnglish) {
    g_nCoverStyle = 17;
    g_nCoverLanguage = 5;
    g_strCoverTo = u"Ann Smith, Sales";
    g_strCoverFrom = u"Bob Jones";
    g_strCoverNote = u"Please find the figures attached.\r\nCall me when they arrive.";
    CCoverSetDlg dialog(window_.m_hWnd);
    ASSERT_TRUE(dialog.CreateModeless(window_.m_hWnd));
    dialog.LayoutControls(kCoverMinWidth, kCoverMinHeight - 25);
    SetWindowPos(dialog.m_hWnd, nullptr, 0, 0, kCoverMinWidth, kCoverMinHeight, SWP_NOMOVE | SWP_NOZORDER);
    const auto file = PictureFolder() / "cover-settings-dialog.png";
    EXPECT_TRUE(platform::SaveWindowPng(dialog.m_hWnd, file));
    EXPECT_TRUE(std::filesystem::exists(file));
    DestroyWindow(dialog.m_hWnd);
}

} // namespace

namespace {

BOOL CollectChild(HWND child, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(child);
    return TRUE;
}

// The dialog opens maximised: every control, the right-hand column and
// OK and Cancel included, lies inside what the work area shows of it.
TEST_F(CoverDialogPictureTest, OpensMaximisedWithEveryControlInside) {
    CCoverSetDlg dialog(window_.m_hWnd);
    ASSERT_TRUE(dialog.CreateModeless(window_.m_hWnd));
    EXPECT_TRUE(IsZoomed(dialog.m_hWnd));
    RECT client{};
    GetClientRect(dialog.m_hWnd, &client);
    EXPECT_EQ(client.right, GetSystemMetrics(SM_CXFULLSCREEN));
    EXPECT_EQ(client.bottom, GetSystemMetrics(SM_CYFULLSCREEN));
    std::vector<HWND> children;
    EnumChildWindows(dialog.m_hWnd, CollectChild, reinterpret_cast<LPARAM>(&children));
    ASSERT_FALSE(children.empty());
    for (HWND child : children) {
        if (GetParent(child) != dialog.m_hWnd || !IsWindowVisible(child))
            continue;
        RECT r{};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, dialog.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
            << "control " << GetDlgCtrlID(child) << " at " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
    }
    const auto file = PictureFolder() / "cover-settings-maximised.png";
    EXPECT_TRUE(platform::SaveWindowPng(dialog.m_hWnd, file));
    DestroyWindow(dialog.m_hWnd);
}

} // namespace
