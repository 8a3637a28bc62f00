// The cover settings dialog: what it opens with, live changes of style,
// language and date, OK and Cancel, the preview's placement, zoom and drag,
// and the main window's cover button, defaults file and Send.
#include <algorithm>

#include "cover/cover_defaults.h"
#include "cover/cover_dialog.h"
#include "cover/cover_language.h"
#include "hand_over.h"
#include "main_window_fixture.h"
#include "platform/codepages.h"
#include "platform/window_picture.h"

using namespace contacts_test;
using platform::TestUser;

namespace {

class CoverDialogTest : public ContactsTest {
protected:
    CoverDialogTest() {
        ResetCoverSettings();
        InitFaxFolder(nullptr);
    }
    ~CoverDialogTest() override {
        if (dialog_ && IsWindow(dialog_->m_hWnd))
            DestroyWindow(dialog_->m_hWnd);
        ResetCoverSettings();
    }

    void Open() {
        dialog_ = std::make_unique<CCoverSetDlg>();
        ASSERT_TRUE(dialog_->CreateModeless(nullptr));
    }
    HWND Item(int id) const { return GetDlgItem(dialog_->m_hWnd, id); }
    CPreviewStatic& Preview() { return dialog_->m_preview; }
    RECT PreviewRect() {
        RECT r{};
        GetWindowRect(Preview().m_hWnd, &r);
        MapWindowPoints(nullptr, dialog_->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    void Wheel(int notches) {
        for (int i = 0; i < std::abs(notches); ++i)
            SendMessageW(Preview().m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, notches < 0 ? -120 : 120), 0);
    }
    void Mouse(UINT message, int x, int y) { SendMessageW(Preview().m_hWnd, message, 0, MAKELPARAM(x, y)); }

    VirtualTime clock_; // today is 14 December 2026
    TestUser user_;
    std::unique_ptr<CCoverSetDlg> dialog_;
};

TEST_F(CoverDialogTest, FirstRunTakesTheLanguageWordAndToday) {
    g_strLanguage = u"German";
    Open();
    EXPECT_EQ(TestUser::Selection(Item(IDC_COVER_STYLE)), 0);
    EXPECT_EQ(TestUser::Items(Item(IDC_COVER_STYLE)), (std::vector<std::u16string>{u"标准", u"简洁", u"商务"}));
    EXPECT_EQ(TestUser::Items(Item(IDC_COVER_LANGUAGE)).size(), 14u);
    EXPECT_EQ(TestUser::Selection(Item(IDC_COVER_LANGUAGE)), 2);
    EXPECT_EQ(Preview().m_nStyle, kCoverStandard);
    EXPECT_EQ(Preview().GetCoverLine(2), u"Empfänger:  ");
    EXPECT_EQ(Preview().m_strDate, u"14.12.2026");
    EXPECT_EQ(TestUser::CheckState(Item(IDC_COVER_SAVE_DEFAULT)), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_TRUE(TestUser::IsEnabled(Item(IDC_COVER_NOTE)));
    // The date field shows the system language's format, not the cover's.
    const auto& entry = CoverLanguageEntries()[static_cast<std::size_t>(
        CoverLanguageEntryIndex(CoverLanguageFromWord(GetSystemLanguageName())))];
    EXPECT_EQ(dialog_->m_strDateFormat, entry.dateFormat);
    std::u16string shown = TestUser::Text(Item(IDC_COVER_DATE));
    EXPECT_NE(shown.find(u"2026"), std::u16string::npos);
    EXPECT_NE(shown.find(u"12"), std::u16string::npos);
}

TEST_F(CoverDialogTest, JapaneseWordKeepsJapaneseLabelsBehindEntryZero) {
    g_strLanguage = u"Japanese";
    Open();
    EXPECT_EQ(TestUser::Selection(Item(IDC_COVER_LANGUAGE)), CoverLanguageEntryIndex(kCoverJapanese));
    EXPECT_EQ(Preview().m_nLanguage, kCoverJapanese);
    EXPECT_EQ(Preview().GetCoverLine(1), u"ファックス");
    EXPECT_EQ(Preview().m_strDate, u"2026/12/14");
    // A style change keeps the language the box shows.
    user_.Choose(Item(IDC_COVER_STYLE), 2);
    EXPECT_EQ(Preview().m_nLanguage, kCoverJapanese);
}

TEST_F(CoverDialogTest, ConciseDisablesTheNoteButKeepsItsText) {
    Open();
    user_.Type(Item(IDC_COVER_NOTE), u"call me");
    EXPECT_EQ(Preview().m_strNote, u"call me");
    user_.Choose(Item(IDC_COVER_STYLE), 1);
    EXPECT_EQ(Preview().m_nStyle, kCoverConcise);
    EXPECT_FALSE(TestUser::IsEnabled(Item(IDC_COVER_NOTE)));
    user_.Choose(Item(IDC_COVER_STYLE), 2);
    EXPECT_EQ(Preview().m_nStyle, kCoverBusiness);
    EXPECT_TRUE(TestUser::IsEnabled(Item(IDC_COVER_NOTE)));
    EXPECT_EQ(Preview().GetCoverLine(6), u"Note:  call me"); // no language word: English
}

TEST_F(CoverDialogTest, LanguageAndDateChangesReformatTheDateLine) {
    Open();
    user_.Choose(Item(IDC_COVER_LANGUAGE), CoverLanguageEntryIndex(kCoverPortuguese));
    EXPECT_EQ(Preview().m_nLanguage, kCoverPortuguese);
    SYSTEMTIME march{2024, 3, 0, 5, 0, 0, 0, 0};
    user_.PickDate(Item(IDC_COVER_DATE), &march);
    EXPECT_EQ(Preview().GetCoverLine(5), u"Data:  05/03/2024");
    user_.Choose(Item(IDC_COVER_LANGUAGE), CoverLanguageEntryIndex(kCoverEnglish));
    EXPECT_EQ(Preview().m_strDate, u"03/05/2024");
}

// Texts in scripts the ANSI code page lacks stay as typed for the run: the
// cover sent is drawn from them, not from question marks.
TEST_F(CoverDialogTest, TextsOutsideTheCodePageAreSentAsTyped) {
    const std::u16string typed = u"مرحبا שלום 😀 传真";
    Open();
    user_.Type(Item(IDC_COVER_TO), typed);
    EXPECT_EQ(Preview().m_strTo, typed);
    user_.Click(Item(IDOK));
    EXPECT_EQ(g_strCoverTo, typed);

    auto render = [&](const std::u16string& name) {
        EXPECT_TRUE(RenderCoverWithDialog(kWorkFolder + name));
        return ReadHostFile(kWorkFolder + name);
    };
    auto sent = render(u"typed");
    g_strCoverTo = platform::AnsiToWide(platform::WideToAnsi(typed));
    ASSERT_NE(g_strCoverTo, typed); // the code page holds neither script
    EXPECT_NE(sent, render(u"ansi"));
    g_strCoverTo = typed;
    EXPECT_EQ(sent, render(u"again"));
}

TEST_F(CoverDialogTest, OkStoresTheSettingsAndCancelNothing) {
    auto fillAndLeave = [&](int button) {
        Open();
        user_.Type(Item(IDC_COVER_TO), u"Ann");
        user_.Type(Item(IDC_COVER_NOTE), u"a");
        user_.Choose(Item(IDC_COVER_STYLE), 2);
        user_.Choose(Item(IDC_COVER_LANGUAGE), CoverLanguageEntryIndex(13));
        user_.SetCheck(Item(IDC_COVER_SAVE_DEFAULT), BST_CHECKED);
        user_.Click(Item(button));
    };
    fillAndLeave(IDCANCEL);
    EXPECT_EQ(g_nCoverStyle, 0);
    EXPECT_TRUE(g_strCoverTo.empty());

    fillAndLeave(IDOK);
    EXPECT_EQ(g_nCoverStyle, kCoverBusiness);
    EXPECT_EQ(g_nCoverLanguage, 13);
    EXPECT_EQ(g_strCoverTo, u"Ann");
    EXPECT_EQ(g_strCoverNote, u"a");
    EXPECT_EQ(g_nCoverSaveDefault, 1);
    EXPECT_EQ(g_stCoverDate.wYear, 2026);
    EXPECT_EQ(g_stCoverDate.wDay, 14);

    // The next opening shows them, and the date picked.
    Open();
    EXPECT_EQ(TestUser::Selection(Item(IDC_COVER_STYLE)), 2);
    EXPECT_EQ(TestUser::Selection(Item(IDC_COVER_LANGUAGE)), CoverLanguageEntryIndex(13));
    EXPECT_EQ(TestUser::Text(Item(IDC_COVER_TO)), u"Ann");
    EXPECT_EQ(TestUser::CheckState(Item(IDC_COVER_SAVE_DEFAULT)), static_cast<UINT>(BST_CHECKED));
}

// A4: the preview is as high as its frame less 40 and as wide as the page's
// proportion allows, centred; growing the window widens the frame and moves
// the right-hand column by the extra width.
TEST_F(CoverDialogTest, PlacementFollowsTheFrame) {
    Open();
    dialog_->LayoutControls(840, 495);
    RECT r = PreviewRect();
    EXPECT_EQ(r.left, 58);
    EXPECT_EQ(r.top, 31);
    EXPECT_EQ(r.right - r.left, 296);
    EXPECT_EQ(r.bottom - r.top, 420);
    EXPECT_EQ(Preview().m_nViewWidth, 296);
    EXPECT_EQ(Preview().m_nZoomHeight, 420);

    dialog_->LayoutControls(1040, 595);
    r = PreviewRect();
    EXPECT_EQ(r.left, 123);
    EXPECT_EQ(r.right - r.left, 367);
    EXPECT_EQ(r.bottom - r.top, 520);
    RECT style{};
    GetWindowRect(Item(IDC_COVER_STYLE), &style);
    MapWindowPoints(nullptr, dialog_->m_hWnd, reinterpret_cast<POINT*>(&style), 2);
    EXPECT_EQ(style.left, 704);
    EXPECT_EQ(style.right - style.left, 293);
    // Smaller than the base size lays out as the base size.
    dialog_->LayoutControls(600, 300);
    EXPECT_EQ(PreviewRect().right - PreviewRect().left, 296);
}

TEST_F(CoverDialogTest, ResizingBelowTheMinimumIsRefused) {
    Open();
    SetWindowPos(dialog_->m_hWnd, nullptr, 0, 0, 600, 300, SWP_NOMOVE | SWP_NOZORDER);
    RECT r{};
    GetWindowRect(dialog_->m_hWnd, &r);
    EXPECT_EQ(r.right - r.left, kCoverMinWidth);
    EXPECT_EQ(r.bottom - r.top, kCoverMinHeight);
    SetWindowPos(dialog_->m_hWnd, nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(dialog_->m_hWnd, &r);
    EXPECT_EQ(r.right - r.left, 1000);
    // The layout followed the new size: the right column moved by 160.
    RECT style{};
    GetWindowRect(Item(IDC_COVER_STYLE), &style);
    MapWindowPoints(nullptr, dialog_->m_hWnd, reinterpret_cast<POINT*>(&style), 2);
    EXPECT_EQ(style.left, 504 + 160);
}

TEST_F(CoverDialogTest, WheelZoomsWithinTheViewAndThePage) {
    Open();
    dialog_->LayoutControls(840, 495); // view 296 x 420
    Wheel(-1);
    EXPECT_EQ(Preview().m_nZoomWidth, 296);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
    Wheel(1);
    EXPECT_EQ(Preview().m_nZoomWidth, 396);
    EXPECT_EQ(Preview().m_nZoomHeight, 520);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    Wheel(20); // stops at the first step past the page's width
    EXPECT_EQ(Preview().m_nZoomWidth, 1796);
    Wheel(-30);
    EXPECT_EQ(Preview().m_nZoomWidth, 296);
    EXPECT_EQ(Preview().m_nZoomHeight, 420);
}

TEST_F(CoverDialogTest, DragStopsAtTheZoomedImagesEdges) {
    Open();
    dialog_->LayoutControls(840, 495);
    Wheel(1); // 396 x 520 in a 296 x 420 view
    Mouse(WM_LBUTTONDOWN, 200, 200);
    EXPECT_EQ(GetFocus(), Preview().m_hWnd);
    Mouse(WM_MOUSEMOVE, 0, 150);
    EXPECT_EQ(Preview().m_nOffsetX, 100);
    EXPECT_EQ(Preview().m_nOffsetY, 50);
    Mouse(WM_MOUSEMOVE, 300, 400);
    EXPECT_EQ(Preview().m_nOffsetX, 0);
    EXPECT_EQ(Preview().m_nOffsetY, 0);
    Mouse(WM_LBUTTONUP, 300, 400);
    Mouse(WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(Preview().m_nOffsetX, 0);
    // The dialog ends a drag the control did not see end.
    Mouse(WM_LBUTTONDOWN, 200, 200);
    SendMessageW(dialog_->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(1, 300));
    EXPECT_EQ(Preview().m_bDragging, 0);
}

// Zoomed in on a right-to-left cover the view shows the page's right part;
// dragging to the right brings its left part in, the picture following the
// mouse, as a left-to-right cover's right part comes in dragging left.
TEST_F(CoverDialogTest, TheZoomedPictureFollowsTheMouseWhicheverWayItsLinesRun) {
    for (const auto& [language, to] : {std::pair{kCoverEnglish, 150}, std::pair{13, 250}}) {
        SCOPED_TRACE(language);
        Open();
        dialog_->LayoutControls(840, 495);
        user_.Choose(Item(IDC_COVER_LANGUAGE), CoverLanguageEntryIndex(language));
        Wheel(1);
        Mouse(WM_LBUTTONDOWN, 200, 200);
        Mouse(WM_MOUSEMOVE, to, 200);
        Mouse(WM_LBUTTONUP, to, 200);
        EXPECT_EQ(Preview().m_nOffsetX, 50) << "50 pixels of the hidden part brought in";
        DestroyWindow(dialog_->m_hWnd);
    }
}

// A step back keeps the offsets: what the view shows past the smaller image
// is white, not what the larger one left there.
TEST_F(CoverDialogTest, StepBackShowsWhitePastTheImage) {
    Open();
    dialog_->LayoutControls(840, 495);
    Wheel(1);
    Mouse(WM_LBUTTONDOWN, 200, 200);
    Mouse(WM_MOUSEMOVE, 0, 200);
    Mouse(WM_LBUTTONUP, 0, 200);
    ASSERT_EQ(Preview().m_nOffsetX, 100);
    platform::Picture picture;
    ASSERT_TRUE(platform::PictureOfWindow(Preview().m_hWnd, picture)); // the larger image painted
    Wheel(-1);
    EXPECT_EQ(Preview().m_nOffsetX, 100);
    ASSERT_TRUE(platform::PictureOfWindow(Preview().m_hWnd, picture));
    std::size_t dark = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 200; x < picture.width; ++x)
            dark += picture.pixels[static_cast<std::size_t>(y * picture.width + x)] != 0xFFFFFFu;
    EXPECT_EQ(dark, 0u);
}

// Zoomed, a left-to-right cover shows its left part first, a right-to-left
// one its right part: the thick rule ends inside the view only there.
TEST_F(CoverDialogTest, ZoomedViewStartsAtTheSideTheLinesBegin) {
    for (int entry : {CoverLanguageEntryIndex(kCoverEnglish), CoverLanguageEntryIndex(13)}) {
        Open();
        dialog_->LayoutControls(840, 495);
        user_.Choose(Item(IDC_COVER_LANGUAGE), entry);
        Wheel(1); // 396 x 520: the rule spans image columns 13 to 382
        platform::Picture picture;
        ASSERT_TRUE(platform::PictureOfWindow(Preview().m_hWnd, picture));
        auto ruleAt = [&](int x) {
            for (int y = 35; y < 45; ++y)
                if (picture.pixels[static_cast<std::size_t>(y * picture.width + x)] == 0)
                    return true;
            return false;
        };
        const bool rightToLeft = entry == CoverLanguageEntryIndex(13);
        EXPECT_EQ(ruleAt(5), rightToLeft);
        EXPECT_EQ(ruleAt(290), !rightToLeft);
        EXPECT_TRUE(ruleAt(150));
        DestroyWindow(dialog_->m_hWnd);
    }
}

// The preview shows the page: the thick rule, scaled down, is black.
TEST_F(CoverDialogTest, PreviewPaintsTheScaledPage) {
    Open();
    dialog_->LayoutControls(840, 495);
    platform::Picture picture;
    ASSERT_TRUE(platform::PictureOfWindow(Preview().m_hWnd, picture));
    ASSERT_EQ(picture.width, 296);
    // 177 / 2338 of 420 pixels: row 31 or 32.
    auto black = [&](int x, int y) { return picture.pixels[static_cast<std::size_t>(y * picture.width + x)] == 0; };
    EXPECT_TRUE(black(150, 31) || black(150, 32));
    EXPECT_FALSE(black(150, 5));
}

// The cover file as the preview brings the page to `w` x `h`: a pixel is
// drawn when any page pixel it covers is.
std::vector<bool> ScaledCover(const std::vector<std::uint8_t>& file, int width, int height, int w, int h) {
    std::vector<bool> drawn(static_cast<std::size_t>(w) * h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int py = y * height / h; py < (y + 1) * height / h && !drawn[y * w + x]; ++py)
                for (int px = x * width / w; px < (x + 1) * width / w; ++px)
                    if (file[static_cast<std::size_t>(py) * width + px] != 255) {
                        drawn[static_cast<std::size_t>(y) * w + x] = true;
                        break;
                    }
    return drawn;
}

// The preview is the cover page as the address book sends it, in an English
// address book and in the mirrored Arabic and Hebrew ones, each with a cover
// in its own language: the cover file it writes, scaled to the preview,
// matches the preview, and its mirror image does not.
TEST_F(CoverDialogTest, ThePreviewShowsTheCoverFileAsItIsSent) {
    const struct {
        const char16_t* word;
        const char16_t* library;
        int cover;
        const char16_t* to;
    } languages[] = {{u"English", u"FaxContactsenus.dll", kCoverEnglish, u"Accounts"},
                     {u"Arabic", u"FaxContactsar.dll", 13, u"قسم الحسابات"},
                     {u"Hebrew", u"FaxContactshe.dll", 12, u"הנהלת חשבונות"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(platform::ToUtf8(l.word));
        PlaceLanguageLibrary(l.library, l.library);
        SetLanguageValue(l.word);
        HMODULE library = nullptr;
        ASSERT_EQ(LoadLanguageLibrary(library), 1);
        SetFaxResourceModule(library);
        ResetCoverSettings();
        g_nCoverLanguage = l.cover;
        g_strCoverTo = l.to;
        g_strCoverSubject = u"Q3 2026";
        Open();
        const bool mirrored = (GetWindowLongW(Preview().m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
        EXPECT_EQ(mirrored, g_bRightToLeft != 0);
        platform::Picture preview;
        ASSERT_TRUE(platform::PictureOfWindow(Preview().m_hWnd, preview));
        const int width = Preview().m_nPageWidth, height = Preview().m_nPageHeight;
        DestroyWindow(dialog_->m_hWnd);
        // Written as Send writes it.
        const std::u16string path = FaxFolderPath(u"31Cover");
        ASSERT_TRUE(RenderCoverWithDialog(path));
        const std::vector<std::uint8_t> file = ReadHostFile(path);
        ASSERT_EQ(file.size(), static_cast<std::size_t>(width) * height);
        const std::vector<bool> sent = ScaledCover(file, width, height, preview.width, preview.height);
        std::size_t differing = 0, differingMirrored = 0, drawn = 0;
        for (int y = 0; y < preview.height; ++y)
            for (int x = 0; x < preview.width; ++x) {
                const bool shown = (preview.pixels[static_cast<std::size_t>(y) * preview.width + x] & 0xFF) != 0xFF;
                const std::size_t row = static_cast<std::size_t>(y) * preview.width;
                drawn += shown;
                differing += shown != sent[row + x];
                differingMirrored += shown != sent[row + preview.width - 1 - x];
            }
        EXPECT_GT(drawn, 500u);
        EXPECT_LT(differing, drawn / 20) << "the preview is the cover file";
        EXPECT_GT(differingMirrored, drawn / 2) << "not its mirror image";
        SetFaxResourceModule(nullptr);
        FreeLibrary(library);
    }
}

// F1 on a control opens the help page of its part of the dialog; elsewhere 500.
TEST_F(CoverDialogTest, HelpPagesByControl) {
    Open();
    const std::pair<int, int> cases[] = {
        {IDC_COVER_PREVIEW_FRAME, 5001}, {IDC_COVER_LANGUAGE, 5002}, {IDC_COVER_DATE, 5003},
        {IDC_COVER_SAVE_DEFAULT, 5004},  {IDOK, 500},
    };
    for (auto [id, context] : cases) {
        HELPINFO help{sizeof(HELPINFO), HELPINFO_WINDOW, id, Item(id), 0, {0, 0}};
        SendMessageW(dialog_->m_hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
        EXPECT_TRUE(DebugLogHas("context " + std::to_string(context) + " \r\n")) << id;
    }
}

// ---- In the main window -------------------------------------------------------------

class CoverMainWindowTest : public MainWindowTest {};

TEST_F(CoverMainWindowTest, CoverButtonOpensTheDialogAndTheDefaultsLastToTheNextRun) {
    user_.SetCheck(Item(IDC_USE_COVER), BST_CHECKED);
    bool opened = false;
    user_.WhenDialogWaits([&](HWND d) {
        opened = true;
        user_.Choose(GetDlgItem(d, IDC_COVER_STYLE), 2);
        user_.Choose(GetDlgItem(d, IDC_COVER_LANGUAGE), CoverLanguageEntryIndex(13));
        user_.Type(GetDlgItem(d, IDC_COVER_TO), u"Ann");
        user_.SetCheck(GetDlgItem(d, IDC_COVER_SAVE_DEFAULT), BST_CHECKED);
        user_.Click(GetDlgItem(d, IDOK));
    });
    user_.Click(Item(IDC_COVER_SETTINGS));
    EXPECT_TRUE(opened);
    DestroyWindow(window_.m_hWnd);
    auto file = ReadHostFile(kWorkFolder + u"phonebook.dat");
    ASSERT_EQ(file.size(), kCoverDefaultsFileBytes);
    EXPECT_EQ(file[25], kCoverBusiness);
    EXPECT_EQ(file[29], 13);
    EXPECT_EQ(file[33], 'A');

    // The next run opens with them: Business, Arabic, mirrored.
    ResetCoverSettings();
    CFaxContactsDlg next;
    ASSERT_TRUE(next.CreateModeless(nullptr));
    EXPECT_EQ(g_nCoverStyle, kCoverBusiness);
    EXPECT_EQ(g_nCoverLanguage, 13);
    user_.WhenDialogWaits([&](HWND d) {
        EXPECT_EQ(TestUser::Selection(GetDlgItem(d, IDC_COVER_STYLE)), 2);
        EXPECT_EQ(TestUser::Text(GetDlgItem(d, IDC_COVER_TO)), u"Ann");
        user_.PressKey(d, VK_ESCAPE);
    });
    user_.SetCheck(GetDlgItem(next.m_hWnd, IDC_USE_COVER), BST_CHECKED);
    user_.Click(GetDlgItem(next.m_hWnd, IDC_COVER_SETTINGS));
    DestroyWindow(next.m_hWnd);
}

// An Arabic To and Subject saved as default on a Western machine: OK tells
// the user, this run's cover has the texts as typed, and the next run
// starts with the last default, never with question marks.
TEST_F(CoverMainWindowTest, TextsTheCodePageLacksAreToldAndTheLastDefaultStays) {
    const std::u16string to = u"مريم الأحمد", subject = u"عرض الأسعار";
    const std::u16string defaults = kWorkFolder + u"phonebook.dat";
    // An earlier run saved "Ann".
    g_strCoverTo = u"Ann";
    g_nCoverSaveDefault = 1;
    SaveCoverDefaults();
    const auto earlier = ReadHostFile(defaults);

    ResetCoverSettings();
    CFaxContactsDlg run;
    ASSERT_TRUE(run.CreateModeless(nullptr));
    user_.WhenDialogWaits([&](HWND d) {
        user_.Replace(GetDlgItem(d, IDC_COVER_TO), to);
        user_.Replace(GetDlgItem(d, IDC_COVER_SUBJECT), subject);
        user_.SetCheck(GetDlgItem(d, IDC_COVER_SAVE_DEFAULT), BST_CHECKED);
        user_.Click(GetDlgItem(d, IDOK));
    });
    AnswerTips(1);
    user_.SetCheck(GetDlgItem(run.m_hWnd, IDC_USE_COVER), BST_CHECKED);
    user_.Click(GetDlgItem(run.m_hWnd, IDC_COVER_SETTINGS));
    EXPECT_EQ(tips_, Texts({IDS_COVER_NOT_SAVED}));
    EXPECT_EQ(g_strCoverTo, to);
    DestroyWindow(run.m_hWnd);
    EXPECT_EQ(ReadHostFile(defaults), earlier);

    ResetCoverSettings();
    CFaxContactsDlg next;
    ASSERT_TRUE(next.CreateModeless(nullptr));
    EXPECT_EQ(g_strCoverTo, u"Ann");
    EXPECT_EQ(g_strCoverSubject, u"");
    DestroyWindow(next.m_hWnd);
}

// An OK with the box off writes a zero block, so the next run starts afresh.
TEST_F(CoverMainWindowTest, SaveBoxOffLeavesAZeroBlock) {
    g_nCoverStyle = kCoverBusiness;
    g_nCoverSaveDefault = 0;
    DestroyWindow(window_.m_hWnd);
    auto file = ReadHostFile(kWorkFolder + u"phonebook.dat");
    ASSERT_EQ(file.size(), kCoverDefaultsFileBytes);
    EXPECT_TRUE(std::all_of(file.begin() + 21, file.end(), [](std::uint8_t b) { return b == 0; }));
}

// Send without opening the dialog: the saved settings and today's date, the
// page the driver expects, named in the information file.
TEST_F(CoverMainWindowTest, SendWritesTheCoverFileFromTheRunsSettings) {
    g_nCoverStyle = kCoverConcise;
    g_nCoverLanguage = kCoverEnglish;
    g_strCoverTo = u"Ann";
    user_.Type(Item(IDC_FAX_NUMBER_BOX), u"123");
    user_.SetCheck(Item(IDC_USE_COVER), BST_CHECKED);
    user_.Click(Item(IDC_SEND));
    auto cover = ReadHostFile(kWorkFolder + u"31Cover");
    ASSERT_EQ(cover.size(), 1728u * 2338u);
    EXPECT_TRUE(std::all_of(cover.begin(), cover.end(), [](std::uint8_t b) { return b == 0 || b == 255; }));
    // Concise: one rule only, at y 177.
    EXPECT_EQ(cover[177 * 1728 + 100], 0);
    EXPECT_EQ(cover[187 * 1728 + 100], 255);
    auto info = ReadHostFile(kWorkFolder + u"31INFO");
    ASSERT_GE(info.size(), 21u + 32u + 1u + 7u);
    EXPECT_EQ(info[21 + 32], 1);
    EXPECT_EQ(std::string(info.begin() + 21 + 32 + 1, info.begin() + 21 + 32 + 1 + 7), "31Cover");
}

} // namespace
