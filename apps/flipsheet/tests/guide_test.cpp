// The guide in this process: its texts and language, the animation on the
// virtual clock, closing, the window's answers, and its pictures.
#include <functional>
#include <map>

#include "flipsheet/flipsheet_app.h"
#include "flipsheet/flipsheet_ids.h"
#include "flipsheet/guide_bitmaps.h"
#include "flipsheet/guide_dialog.h"
#include "flipsheet_fixture.h"
#include "guide_pictures.h"
#include "platform/controls.h"
#include "platform/sync.h"
#include "platform/bitmap_file.h"
#include "platform/libraries.h"
#include "platform/window_picture.h"
#include "platform_testing/dialog_layout.h"
#include "platform_testing/shipped_languages.h"

using namespace flipsheet_test;

namespace {

// One run of the program, with something done to the open guide from
// inside its own message loop; a guide the act did not close is closed.
struct GuideSession {
    std::function<void(HWND)> act;
    HWND guide = nullptr;
    bool acted = false;
    bool stillOpenAfterAct = false;
};
GuideSession* g_session = nullptr;

void Tick(HWND, UINT, UINT_PTR id, DWORD) {
    GuideSession& s = *g_session;
    HWND guide = FindOpenGuide();
    if (!s.acted) {
        s.acted = true;
        s.guide = guide;
        if (guide)
            s.act(guide);
        return;
    }
    KillTimer(nullptr, id);
    if (guide) {
        s.stillOpenAfterAct = true;
        PostMessageW(guide, WM_CLOSE, 0, 0);
    }
}

GuideSession RunProgram(const std::u16string& driver, std::function<void(HWND)> act) {
    GuideSession session{std::move(act)};
    g_session = &session;
    UINT_PTR timer = SetTimer(nullptr, 0, 10, Tick);
    ResetFlipsheetState(driver, kGuideFolder);
    RunFlipsheet(GetModuleHandleW(nullptr), driver);
    KillTimer(nullptr, timer);
    g_session = nullptr;
    return session;
}

std::u16string Text(HWND window) { return platform::TestUser::Text(window); }

// A picture of a module's resources as colours (0xRRGGBB, top row first);
// empty when the module lacks it.
platform::Picture PictureResource(HMODULE module, const char* name) {
    platform::Picture out;
    HBITMAP bitmap = LoadBitmapW(module, platform::ToUtf16(name).c_str());
    if (auto b = platform::LookupBitmap(bitmap); b && b->bitsPerPixel == 24) {
        out.width = b->width;
        out.height = b->height;
        for (LONG y = 0; y < b->height; ++y)
            for (LONG x = 0; x < b->width; ++x) {
                const std::uint8_t* bgr = b->rows.data() + y * b->stride + x * 3;
                out.pixels.push_back(std::uint32_t{bgr[2]} << 16 | std::uint32_t{bgr[1]} << 8 | bgr[0]);
            }
    }
    FreeGuideBitmap(bitmap);
    return out;
}

// Whether the button's picture holds `frame` centred as a bitmap button
// shows its image (its raised edge left out), as drawn: the frames number
// the sheets, so a mirrored guide shows them unmirrored too.
bool Shows(const platform::Picture& shown, const platform::Picture& frame) {
    const LONG left = (shown.width - frame.width) / 2, top = (shown.height - frame.height) / 2;
    std::size_t compared = 0;
    for (LONG y = 3; y < shown.height - 3; ++y)
        for (LONG x = 3; x < shown.width - 3; ++x) {
            const LONG fx = x - left, fy = y - top;
            if (fx < 0 || fy < 0 || fx >= frame.width || fy >= frame.height)
                continue;
            if (shown.pixels[y * shown.width + x] != frame.pixels[fy * frame.width + fx])
                return false;
            ++compared;
        }
    return compared > 0;
}

// The animation frame the picture button shows, of `frames`; empty when it
// shows none of them.
std::string ShownFrame(HWND guide, const std::vector<const char*>& frames) {
    platform::Picture shown;
    EXPECT_TRUE(platform::PictureOfWindow(GetDlgItem(guide, IDC_GUIDE_PICTURE), shown));
    for (const char* name : frames)
        if (Shows(shown, PictureResource(GetModuleHandleW(nullptr), name)))
            return name;
    return {};
}

class Guide : public GuideMachine {
protected:
    HWND Open(const std::u16string& driver, bool rightToLeft = false) {
        ResetFlipsheetState(driver, kGuideFolder);
        guide_.rightToLeft = rightToLeft;
        RegisterGuideClass(GetModuleHandleW(nullptr));
        HWND dialog = CreateGuideDialog(GetModuleHandleW(nullptr), guide_);
        EXPECT_NE(dialog, nullptr);
        user_.PumpUntilIdle();
        return dialog;
    }
    void TearDown() override {
        ReleaseGuide(guide_);
        GuideMachine::TearDown();
    }
    GuideDialog guide_;
};

} // namespace

TEST_F(Guide, ShowsTheDriverLanguageAndReadsRightToLeftInHebrew) {
    InstallLanguages({"enus", "de", "he"});
    const struct {
        const char16_t* word;
        const char16_t* caption;
        const char16_t* close;
        bool rightToLeft;
    } cases[] = {
        {u"English", u"Manual Duplex Guide", u"Close", false},
        {u"German", u"Anleitung für beidseitigen Druck", u"Schließen", false},
        {u"Hebrew", u"מדריך הדפסה דו-צדדית", u"סגור", true},
        {u"Arabic", u"Manual Duplex Guide", u"Close", false}, // no Arabic library: English, left to right
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.word));
        SetLanguageValue(kDriver7306, c.word);
        std::u16string caption, close, title;
        LONG exStyle = 0;
        ULONG_PTR mark = 0;
        GuideSession s = RunProgram(kDriver7306, [&](HWND guide) {
            caption = Text(guide);
            close = Text(GetDlgItem(guide, IDC_CLOSE_GUIDE));
            title = Text(GetDlgItem(guide, IDC_GUIDE_TITLE));
            exStyle = GetWindowLongW(guide, GWL_EXSTYLE);
            mark = reinterpret_cast<ULONG_PTR>(GetPropW(guide, kGuideProperty));
            // Each language's texts fit their controls.
            for (auto& fault : platform_testing::CheckDialogLayout(guide))
                ADD_FAILURE() << platform_testing::Describe(fault);
            PostThreadMessageW(GetCurrentThreadId(), kCloseGuideMessage, 0, 0);
        });
        ASSERT_NE(s.guide, nullptr);
        EXPECT_FALSE(s.stillOpenAfterAct) << "message 0x478 to the thread closes the guide";
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(close, c.close);
        EXPECT_FALSE(title.empty());
        EXPECT_EQ((exStyle & WS_EX_LAYOUTRTL) != 0, c.rightToLeft);
        EXPECT_EQ(mark, 100u);
        EXPECT_EQ(FindOpenGuide(), nullptr);
    }
}

// The sentences of a text: each ends in a full stop, Western or ideographic.
std::size_t Sentences(const std::u16string& text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        count += text[i] == u'\u3002' || (text[i] == u'.' && (i + 1 == text.size() || text[i + 1] == u' '));
    return count;
}

// The printer's button as each language's steps name it.
const std::map<std::string, std::u16string> kContinueButton = {
    {"enus", u"Continue"},   {"zhcn", u"继续"},     {"zhtw", u"繼續"},      {"ru", u"Продолжить"},
    {"ja", u"続行"},         {"ar", u"متابعة"},     {"fr", u"Continuer"},   {"it", u"Continua"},
    {"esmx", u"Continuar"},  {"no", u"Fortsett"},   {"sv", u"Fortsätt"},    {"he", u"המשך"},
    {"de", u"Fortsetzen"},   {"tr", u"Devam"},
};

// Every language the printer's libraries ship: the guide shows its texts
// whole in their boxes (ideographs broken between characters, never inside
// the name of the printer's button), every step of the English guide,
// mirrored for Arabic and Hebrew with the frames' digits read as drawn.
TEST_F(Guide, EveryShippedLanguageFitsAndReadsItsWay) {
    const auto& languages = platform_testing::kShippedLanguages;
    for (const auto& l : languages)
        InstallLanguages({l.code});
    std::size_t englishSteps = 0;
    for (const auto& l : languages) {
        SCOPED_TRACE(l.code);
        SetLanguageValue(kDriver7306, l.word);
        std::u16string steps;
        LONG exStyle = 0;
        std::string frame;
        GuideSession s = RunProgram(kDriver7306, [&](HWND guide) {
            steps = Text(GetDlgItem(guide, IDC_GUIDE_STEPS));
            bool whole = false;
            for (std::u16string line : platform::TestUser::ShownLines(GetDlgItem(guide, IDC_GUIDE_STEPS))) {
                std::erase(line, u'\u2060'); // the joiner that keeps a word on one line shows nothing
                whole |= line.find(kContinueButton.at(l.code)) != std::u16string::npos;
            }
            EXPECT_TRUE(whole) << "the button's name on one line";
            exStyle = GetWindowLongW(guide, GWL_EXSTYLE);
            frame = ShownFrame(guide, {"BITMAP4"});
            for (auto& fault : platform_testing::CheckDialogLayout(guide))
                ADD_FAILURE() << platform_testing::Describe(fault);
            PostThreadMessageW(GetCurrentThreadId(), kCloseGuideMessage, 0, 0);
        });
        ASSERT_NE(s.guide, nullptr);
        EXPECT_EQ((exStyle & WS_EX_LAYOUTRTL) != 0, l.rightToLeft);
        EXPECT_EQ(frame, "BITMAP4") << "the first frame, as drawn";
        if (englishSteps == 0)
            englishSteps = Sentences(steps);
        EXPECT_EQ(Sentences(steps), englishSteps) << platform::ToUtf8(steps);
    }
    EXPECT_EQ(englishSteps, 2u);
}

TEST_F(Guide, EndsAtOnceWithoutADriverName) {
    InstallLanguages({"enus"});
    GuideSession s = RunProgram(u"", [](HWND) {});
    EXPECT_EQ(s.guide, nullptr) << "no guide was ever open";
    EXPECT_EQ(Flipsheet().g_hLangLib, nullptr);
}

// Without any language library the guide still opens, in its own English.
TEST_F(Guide, WithoutAnyLibraryTheGuideShowsItsOwnEnglish) {
    std::u16string caption, close, title;
    HICON icon = nullptr;
    GuideSession s = RunProgram(kDriver7306, [&](HWND guide) {
        caption = Text(guide);
        close = Text(GetDlgItem(guide, IDC_CLOSE_GUIDE));
        title = Text(GetDlgItem(guide, IDC_GUIDE_TITLE));
        icon = reinterpret_cast<HICON>(SendMessageW(guide, WM_QUERYDRAGICON, 0, 0));
        PostThreadMessageW(GetCurrentThreadId(), kCloseGuideMessage, 0, 0);
    });
    ASSERT_NE(s.guide, nullptr);
    EXPECT_NE(icon, nullptr) << "the program's icon 128";
    EXPECT_EQ(caption, u"Manual Duplex Guide");
    EXPECT_EQ(close, u"Close");
    EXPECT_EQ(title, u"Manual two-sided printing");
    EXPECT_EQ(Flipsheet().g_hLangLib, nullptr);
}

TEST_F(Guide, EveryWayOfClosingEndsTheProgram) {
    InstallLanguages({"enus"});
    const struct {
        const char* way;
        std::function<void(HWND)> act;
    } cases[] = {
        {"close button", [](HWND g) { PostMessageW(GetDlgItem(g, IDC_CLOSE_GUIDE), BM_CLICK, 0, 0); }},
        {"message 0x478", [](HWND) { PostThreadMessageW(GetCurrentThreadId(), WM_USER + 120, 0, 0); }},
        {"Enter", [](HWND g) { PostMessageW(g, WM_KEYDOWN, VK_RETURN, 0); }},
        {"Esc", [](HWND g) { PostMessageW(g, WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"system close", [](HWND g) { PostMessageW(g, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        GuideSession s = RunProgram(kOtherDriver, c.act);
        ASSERT_NE(s.guide, nullptr);
        EXPECT_FALSE(s.stillOpenAfterAct);
        EXPECT_FALSE(IsWindow(s.guide));
    }
    // Any other message of the thread leaves it open.
    GuideSession s = RunProgram(kOtherDriver, [](HWND) { PostThreadMessageW(GetCurrentThreadId(), WM_USER + 121, 0, 0); });
    EXPECT_TRUE(s.stillOpenAfterAct);
}

TEST_F(Guide, FramesRunOncePerSecondAndARepaintStartsThemAgain) {
    InstallLanguages({"enus"});
    const struct {
        std::u16string driver;
        const char* frames[3];
    } cases[] = {
        {kDriver7306, {"BITMAP4", "BITMAP5", "BITMAP6"}},
        {kOtherDriver, {"BITMAP13", "BITMAP14", "BITMAP15"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.driver));
        guide_ = GuideDialog{};
        HWND guide = Open(c.driver);
        const std::vector<const char*> frames(std::begin(c.frames), std::end(c.frames));
        EXPECT_EQ(ShownFrame(guide, frames), c.frames[0]);
        for (int second = 1; second <= 4; ++second) {
            user_.Wait(1000);
            EXPECT_EQ(ShownFrame(guide, frames), c.frames[second % 3]) << "second " << second;
        }
        // A repaint (after three seconds and a half) shows the first frame again; the next follows a second later.
        user_.Wait(500);
        InvalidateRect(guide, nullptr, TRUE);
        user_.PumpUntilIdle();
        EXPECT_EQ(ShownFrame(guide, frames), c.frames[0]);
        user_.Wait(999);
        EXPECT_EQ(ShownFrame(guide, frames), c.frames[0]);
        user_.Wait(1);
        EXPECT_EQ(ShownFrame(guide, frames), c.frames[1]);
        DestroyWindow(guide);
        ReleaseGuide(guide_);
    }
}

TEST_F(Guide, DraggedByItsBackgroundWithTitleAndStepsOnTheirPictures) {
    InstallLanguages({"enus"});
    HWND guide = Open(kDriver7306);
    RECT window{};
    GetWindowRect(guide, &window);
    EXPECT_EQ(SendMessageW(guide, WM_NCHITTEST, 0, MAKELPARAM(window.left + 5, window.top + 5)), HTCAPTION);
    EXPECT_NE(SendMessageW(guide, WM_NCHITTEST, 0, MAKELPARAM(window.right + 5, window.top + 5)), HTCAPTION);

    HDC hdc = CreateCompatibleDC(nullptr);
    auto brushOf = [&](int id) {
        return reinterpret_cast<HBRUSH>(
            SendMessageW(guide, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(GetDlgItem(guide, id))));
    };
    EXPECT_EQ(brushOf(IDC_GUIDE_TITLE), guide_.m_brTitle);
    EXPECT_EQ(brushOf(IDC_GUIDE_STEPS), guide_.m_brStep);
    EXPECT_NE(guide_.m_brTitle, nullptr);
    EXPECT_NE(guide_.m_brStep, nullptr);
    HBRUSH other = brushOf(IDC_GUIDE_SPARE);
    EXPECT_NE(other, guide_.m_brTitle);
    EXPECT_NE(other, guide_.m_brStep);
    DeleteDC(hdc);
    DestroyWindow(guide);
}

TEST_F(Guide, TheAboutBoxOpensOnlyFromTheLeftToRightGuide) {
    InstallLanguages({"enus"});
    for (bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft);
        guide_ = GuideDialog{};
        HWND guide = Open(kOtherDriver, rightToLeft);
        std::u16string about;
        user_.WhenDialogWaits([&](HWND box) {
            about = Text(box);
            user_.PressKey(box, VK_RETURN);
        });
        // Both guides carry the entry below a separator in their window menu.
        HMENU menu = GetSystemMenu(guide, FALSE);
        ASSERT_NE(menu, nullptr);
        const int items = GetMenuItemCount(menu);
        ASSERT_GE(items, 2);
        EXPECT_EQ(GetMenuItemID(menu, items - 1), static_cast<UINT>(IDM_ABOUTBOX));
        SendMessageW(guide, WM_SYSCOMMAND, IDM_ABOUTBOX | 0x3, 0); // the low four bits do not count
        EXPECT_EQ(about, rightToLeft ? u"" : u"About Flipsheet");
        EXPECT_TRUE(user_.UnansweredDialogs().empty());
        DestroyWindow(guide);
        ReleaseGuide(guide_);
    }
}

TEST_F(Guide, PicturesOfTheGuide) {
    InstallLanguages({"enus", "he"});
    const struct {
        const char* file;
        std::u16string driver;
        bool rightToLeft;
    } cases[] = {
        {"guide-7306-english.png", kDriver7306, false},
        {"guide-other-english.png", kOtherDriver, false},
        {"guide-7306-hebrew.png", kDriver7306, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.rightToLeft)
            SetLanguageValue(c.driver, u"Hebrew");
        guide_ = GuideDialog{};
        HWND guide = Open(c.driver, c.rightToLeft);
        user_.Wait(1000); // the second frame
        platform::Picture picture;
        ASSERT_TRUE(platform::PictureOfWindow(guide, picture));
        // The background is stretched over the whole window: where no control
        // stands (its corners, its edges), the window shows the
        // background's colour at the same place, give or take a pixel.
        const platform::Picture background = PictureResource(GetModuleHandleW(nullptr), "BACKGROUND");
        ASSERT_GT(background.width, 0);
        const std::pair<LONG, LONG> clear[] = {{1, 1},
                                                {6, picture.height - 6},
                                                {picture.width - 6, picture.height - 6},
                                                {picture.width - 6, 5},
                                                {picture.width - 2, picture.height / 2}};
        for (auto [x, y] : clear) {
            const LONG bx = x * background.width / picture.width, by = y * background.height / picture.height;
            bool found = false;
            for (LONG dy = -1; dy <= 1; ++dy)
                for (LONG dx = -1; dx <= 1; ++dx) {
                    const LONG px = std::clamp<LONG>(bx + dx, 0, background.width - 1);
                    const LONG py = std::clamp<LONG>(by + dy, 0, background.height - 1);
                    found |= picture.pixels[y * picture.width + x] == background.pixels[py * background.width + px];
                }
            EXPECT_TRUE(found) << "at " << x << "," << y;
        }
        // The animation's second frame stands in its button.
        EXPECT_EQ(ShownFrame(guide, {c.driver == kDriver7306 ? "BITMAP5" : "BITMAP14"}),
                  c.driver == kDriver7306 ? "BITMAP5" : "BITMAP14");
        EXPECT_TRUE(platform::SavePicturePng(picture, PictureFolder() / c.file));
        DestroyWindow(guide);
        ReleaseGuide(guide_);
    }
}

// The program carries each of its pictures at the size the window shows it,
// each a drawing, not a plain fill.
TEST_F(Guide, EveryPictureIsInTheProgramAtItsSizeAndDrawn) {
    platform_testing::InstallProgram("Flipsheet", kGuideFolder + u"Flipsheet.exe");
    HMODULE program = LoadLibraryExW((kGuideFolder + u"Flipsheet.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);
    for (const auto& expected : guide_pictures::kPictures) {
        SCOPED_TRACE(expected.name);
        const platform::Picture picture = PictureResource(program, expected.name);
        EXPECT_EQ(picture.width, expected.width);
        EXPECT_EQ(picture.height, expected.height);
        std::map<std::uint32_t, std::size_t> colours;
        for (std::uint32_t pixel : picture.pixels)
            ++colours[pixel];
        std::size_t most = 0;
        for (const auto& [colour, count] : colours)
            most = std::max(most, count);
        EXPECT_GE(colours.size(), 8u) << "a few colours at least";
        EXPECT_LT(most * 10, picture.pixels.size() * 9) << "one colour fills nearly all of it";
    }
    FreeLibrary(program);
}
