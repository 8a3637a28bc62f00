// The words Windows draws itself (message box and property sheet buttons,
// the sheet's title, the system menu) are in the machine's user-interface
// language, whatever language the program speaks.
#include <gtest/gtest.h>

#include "fixtures/sheet_ids.h"
#include "sheet_fixture.h"
#include "platform/machine_settings.h"
#include "platform/test_user.h"
#include "platform/window_picture.h"
#include "platform_testing/dialog_layout.h"
#include "platform_testing/sheet_pages.h"
#include "platform_testing/shipped_languages.h"
#include "platform_testing/temp_machine.h"

using platform::TestUser;

namespace {

void UseWindowsOf(LANGID language) {
    platform::MachineSettings settings = platform::GetMachineSettings();
    ASSERT_TRUE(platform::UseWindowsOfLanguage(settings, language));
    ASSERT_TRUE(platform::SetMachineSettings(settings));
}

std::string Faults(const std::vector<platform_testing::LayoutFault>& faults) {
    std::string text;
    for (const auto& fault : faults)
        text += platform_testing::Describe(fault) + "\n";
    return text;
}

// Each kind of box with its buttons: together every button a box can show.
struct BoxKind {
    UINT type;
    std::vector<int> buttons;
};
const BoxKind kBoxKinds[] = {{MB_OKCANCEL, {IDOK, IDCANCEL}},
                             {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
                             {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
                             {MB_CANCELTRYCONTINUE, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}}};

// The buttons of `type`'s box as the machine shows it, by id.
std::vector<std::u16string> BoxButtons(UINT type, const std::vector<int>& ids) {
    const platform::MessageBoxRecord record{nullptr, u"Stop the install?", u"Setup", type, IDOK, true};
    HWND box = platform::CreateMessageBoxWindow(record);
    std::vector<std::u16string> texts;
    if (!box)
        return texts;
    for (int id : ids)
        texts.push_back(TestUser::Text(GetDlgItem(box, id)));
    const std::string faults = Faults(platform_testing::CheckDialogLayout(box));
    EXPECT_EQ(faults, "") << "the box's words fit its buttons";
    DestroyWindow(box);
    return texts;
}

class SystemTexts : public SheetFixture {
  protected:
    // A sheet of the page `templateId`: what `look` sees of it, then cancelled.
    void ShowSheet(int templateId, const std::function<void(HWND sheet)>& look, const char16_t* name = u"Office") {
        platform_testing::SheetSettings settings;
        TestUser user;
        user.WhenDialogWaits([&](HWND sheet) {
            look(sheet);
            user.PressSheetButton(sheet, IDCANCEL);
        });
        Run({platform_testing::SheetPage(module_, templateId, &settings)}, 0, name);
        EXPECT_TRUE(user.UnansweredDialogs().empty());
    }
};

// On the Windows of every language the package ships, every button of a
// message box and of a property sheet has a word, the machine's own where
// it is not English (Cancel is never "Cancel" there), shown whole.
TEST_F(SystemTexts, EveryShippedLanguagesWindowsHasEveryButtonWordAndItFits) {
    for (const platform_testing::ShippedLanguage& language : platform_testing::kShippedLanguages) {
        SCOPED_TRACE(language.code);
        UseWindowsOf(language.windowsLanguage);
        const bool english = language.windowsLanguage == 0x0409;
        for (const BoxKind& kind : kBoxKinds) {
            const std::vector<std::u16string> words = BoxButtons(kind.type, kind.buttons);
            ASSERT_EQ(words.size(), kind.buttons.size());
            for (std::size_t i = 0; i < words.size(); ++i) {
                EXPECT_FALSE(words[i].empty()) << "box " << kind.type << " button " << kind.buttons[i];
                if (kind.buttons[i] == IDCANCEL)
                    EXPECT_EQ(words[i] == u"Cancel", english);
            }
        }
        ShowSheet(IDD_PAGE_GENERAL, [&](HWND sheet) {
            for (int id : {IDOK, IDCANCEL, IDC_APPLY_BUTTON, IDHELP})
                EXPECT_FALSE(TestUser::Text(GetDlgItem(sheet, id)).empty()) << "sheet button " << id;
            EXPECT_EQ(TestUser::Text(GetDlgItem(sheet, IDCANCEL)) == u"Cancel", english);
            EXPECT_NE(TestUser::Text(sheet).find(u"Office"), std::u16string::npos);
            EXPECT_EQ(Faults(platform_testing::CheckDialogLayout(sheet)), "");
        });
    }
}

// German, Japanese and Arabic Windows say their own words, whatever the
// program's language: the sheet's buttons and title, a box's Yes and No. A right-to-left library's page makes the sheet mirrored.
TEST_F(SystemTexts, GermanJapaneseAndArabicWindowsSayTheirOwnWords) {
    const struct {
        LANGID language;
        int page;
        std::vector<std::u16string> sheetButtons; // OK, Cancel, Apply, Help
        std::u16string title, yes, no;
        bool mirrored;
    } cases[] = {
        {0x0407, IDD_PAGE_GENERAL, {u"OK", u"Abbrechen", u"&Übernehmen", u"Hilfe"}, u"Eigenschaften von Office",
         u"Ja", u"Nein", false},
        {0x0411, IDD_PAGE_GENERAL, {u"OK", u"キャンセル", u"適用(&A)", u"ヘルプ"}, u"Officeのプロパティ", u"はい",
         u"いいえ", false},
        {0x0401, IDD_PAGE_MIRRORED, {u"موافق", u"إلغاء الأمر", u"&تطبيق", u"تعليمات"}, u"خصائص Office", u"نعم",
         u"لا", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        UseWindowsOf(c.language);
        std::vector<std::u16string> buttons;
        std::u16string title;
        bool mirrored = !c.mirrored;
        ShowSheet(c.page, [&](HWND sheet) {
            for (int id : {IDOK, IDCANCEL, IDC_APPLY_BUTTON, IDHELP})
                buttons.push_back(TestUser::Text(GetDlgItem(sheet, id)));
            title = TestUser::Text(sheet);
            mirrored = (GetWindowLongW(sheet, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
        });
        EXPECT_EQ(buttons, c.sheetButtons);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(mirrored, c.mirrored);
        EXPECT_EQ(BoxButtons(MB_YESNO, {IDYES, IDNO}), (std::vector<std::u16string>{c.yes, c.no}));
    }
}

// The widths of the runs of ink in the title bar of `picture` (3 pixels of
// frame, a bar 18 high in the active caption's colour), from the right: the
// title's words and names, up to the wide gap before the caption buttons.
std::vector<LONG> TitleRunsFromTheRight(const platform::Picture& picture) {
    constexpr LONG kBorder = 3, kBar = 18;
    const COLORREF bar = GetSysColor(COLOR_ACTIVECAPTION);
    const std::uint32_t background = (GetRValue(bar) << 16) | (GetGValue(bar) << 8) | GetBValue(bar);
    auto inked = [&](LONG x) {
        for (LONG y = kBorder + 2; y < kBorder + kBar - 2; ++y)
            if (picture.pixels[static_cast<std::size_t>(y * picture.width + x)] != background)
                return true;
        return false;
    };
    std::vector<LONG> runs;
    LONG gap = 0, right = -1;
    for (LONG x = picture.width - kBorder - 1; x >= kBorder; --x) {
        if (inked(x)) {
            if (right < 0)
                right = x;
            gap = 0;
            continue;
        }
        if (right >= 0 && ++gap == 3) { // a space's width ends a word
            runs.push_back(right - (x + 2));
            right = -1;
        }
        if (!runs.empty() && gap > 20)
            break;
    }
    return runs;
}

// On Arabic and Hebrew Windows a mirrored sheet's title reads from the right:
// the machine's word for the properties stands rightmost, the sheet's Latin
// name last, at the left end of the title.
TEST_F(SystemTexts, ARightToLeftTitleStartsAtTheRight) {
    const struct {
        LANGID language;
        const char16_t* firstWord;
    } cases[] = {{0x0401, u"خصائص"}, {0x040D, u"מאפיינים"}};
    const char16_t* const kName = u"OfficeLaserQueue"; // far wider than either word
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        UseWindowsOf(c.language);
        platform::Picture picture;
        ShowSheet(
            IDD_PAGE_MIRRORED, [&](HWND sheet) { ASSERT_TRUE(platform::PictureOfWindow(sheet, picture)); }, kName);
        // The title's font: Tahoma, bold, 11 pixels.
        LOGFONTW lf{};
        lf.lfHeight = -11;
        lf.lfWeight = FW_BOLD;
        std::u16string(u"Tahoma").copy(lf.lfFaceName, 6);
        HFONT font = CreateFontIndirectW(&lf);
        HDC hdc = CreateCompatibleDC(nullptr);
        SelectObject(hdc, font);
        auto width = [&](std::u16string_view text) {
            SIZE size{};
            GetTextExtentPoint32W(hdc, text.data(), static_cast<int>(text.size()), &size);
            return size.cx;
        };
        const LONG word = width(c.firstWord), name = width(kName);
        DeleteDC(hdc);
        DeleteObject(font);
        const std::vector<LONG> runs = TitleRunsFromTheRight(picture);
        ASSERT_GE(runs.size(), 2u);
        EXPECT_NEAR(runs.front(), word, 3) << "the word for the properties at the right";
        EXPECT_NEAR(runs.back(), name, 3) << "the sheet's name at the left";
        EXPECT_GT(std::abs(word - name), 6) << "the two told apart by their widths";
    }
}

} // namespace

// The machine of a language is its Windows as sold in its country; a
// language the package has no Windows of changes nothing.
TEST(MachineOfALanguage, TakesTheLanguagesCodePagesAndCountry) {
    platform_testing::TempMachine machine;
    const struct {
        LANGID language;
        UINT ansi, oem;
        DWORD country;
    } cases[] = {{0x0411, 932, 932, 81}, {0x0401, 1256, 720, 966}, {0x0419, 1251, 866, 7}, {0x0407, 1252, 850, 49}};
    for (const auto& c : cases) {
        platform::MachineSettings settings;
        ASSERT_TRUE(platform::UseWindowsOfLanguage(settings, c.language));
        ASSERT_TRUE(platform::SetMachineSettings(settings));
        EXPECT_EQ(GetUserDefaultUILanguage(), c.language);
        EXPECT_EQ(GetSystemDefaultLangID(), c.language);
        EXPECT_EQ(GetACP(), c.ansi);
        EXPECT_EQ(GetOEMCP(), c.oem);
        EXPECT_EQ(platform::GetMachineSettings().country, c.country);
    }
    for (const platform_testing::ShippedLanguage& language : platform_testing::kShippedLanguages) {
        platform::MachineSettings settings;
        EXPECT_TRUE(platform::UseWindowsOfLanguage(settings, language.windowsLanguage)) << language.code;
    }
    platform::MachineSettings settings;
    EXPECT_FALSE(platform::UseWindowsOfLanguage(settings, 0x0416)); // Portuguese: no such Windows here
    EXPECT_EQ(settings.userLanguage, platform::MachineSettings{}.userLanguage);
}
