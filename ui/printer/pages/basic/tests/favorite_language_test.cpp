// The default favourite's name in every shipped language, as the favourites
// box shows it: with the package installed in the language, and with the
// language changed afterwards; from the queue's own settings and from the
// device mode an application passes in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "devmode/devmode_layout.h"
#include "platform/libraries.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/shipped_languages.h"
#include "resources/printprops_ids.h"
#include "sheet_fixture.h"

namespace {

using namespace devmode;
using platform::TestUser;
using platform_testing::ShippedLanguage;

// The default favourite's name as the language's library beside the plug-in holds it.
std::u16string DefaultNameIn(const ShippedLanguage& language) {
    return LanguageLibraryText(language, IDS_DEFAULT_FAVORITE);
}

std::u16string FavoriteNameOf(const std::vector<BYTE>& dm) {
    return dm.size() < kDevmodeSize ? std::u16string() : Get(ConstBytes(dm).subspan(kPublicSize), priv::FavoriteName);
}


// What the favourites box shows and lists once the document sheet is open,
// with the application's device mode `in` when one is given; OK closes it.
struct FavoritesBox {
    std::u16string text;
    std::vector<std::u16string> items;
    std::vector<BYTE> out; // the device mode handed back
};
FavoritesBox OpenFavorites(HANDLE printer, const SheetAction& act = {}, std::vector<BYTE> in = {}) {
    FavoritesBox box;
    box.out = ChooseOnSheet(
        printer,
        [&](HWND sheet, TestUser& user) {
            HWND combo = SheetItem(sheet, IDC_BASIC_FAVORITES);
            box.text = TestUser::Text(combo);
            box.items = TestUser::Items(combo);
            if (act)
                act(sheet, user);
        },
        std::move(in));
    return box;
}

// Installed in a language, the queue's settings, the sheet and an
// application's device mode all name the default favourite in it, and the
// list holds it once.
class InstalledInALanguage : public testing::TestWithParam<ShippedLanguage> {};

TEST_P(InstalledInALanguage, TheDefaultFavoriteIsNamedInIt) {
    PrintPropsMachine m(GetParam());
    ASSERT_TRUE(m.ok()) << m.installError();
    const std::u16string name = DefaultNameIn(GetParam());
    ASSERT_FALSE(name.empty());
    HANDLE printer = m.Open();
    EXPECT_EQ(FavoriteNameOf(QueueDefaultDevmode(printer)), name);

    const FavoritesBox sheet = OpenFavorites(printer);
    EXPECT_EQ(sheet.text, name);
    EXPECT_EQ(sheet.items, std::vector<std::u16string>{name});
    EXPECT_EQ(FavoriteNameOf(sheet.out), name);

    const std::vector<BYTE> application = ApplicationDevmode(printer);
    EXPECT_EQ(FavoriteNameOf(application), name);
    const FavoritesBox passed = OpenFavorites(printer, {}, application);
    EXPECT_EQ(passed.text, name);
    EXPECT_EQ(passed.items, std::vector<std::u16string>{name});
}

// An install each: a few languages, Chinese and Japanese and both
// right-to-left ones among them; the renaming below goes through all.
std::vector<ShippedLanguage> InstalledLanguages() {
    std::vector<ShippedLanguage> languages = ShippedLanguagesRightToLeftLast();
    std::erase_if(languages, [](const ShippedLanguage& language) {
        const std::string_view code = language.code;
        return code != "de" && code != "ja" && code != "zhcn" && code != "ar" && code != "he";
    });
    return languages;
}

INSTANTIATE_TEST_SUITE_P(DefaultFavoriteName, InstalledInALanguage, testing::ValuesIn(InstalledLanguages()),
                         [](const testing::TestParamInfo<ShippedLanguage>& info) { return info.param.code; });

// Installed in English, then the language changes again and again: the
// default favourite keeps its place at the head of the list under the name
// of the language in force, in the box too, whether the settings come from
// the queue or from an application that kept its device mode from the
// English days; the user's own favourite stays as it was.
TEST(DefaultFavoriteName, ALaterLanguageRenamesIt) {
    const ShippedLanguage& english = platform_testing::kShippedLanguages[0];
    PrintPropsMachine m(english);
    ASSERT_TRUE(m.ok()) << m.installError();
    HANDLE printer = m.Open();
    const std::vector<BYTE> application = ApplicationDevmode(printer);
    OpenFavorites(printer, [](HWND sheet, TestUser& user) {
        ASSERT_TRUE(user.Replace(SheetItem(sheet, IDC_BASIC_FAVORITES), u"Office"));
        ASSERT_TRUE(user.Click(SheetItem(sheet, IDC_BASIC_SAVE)));
    });
    for (const ShippedLanguage& language : ShippedLanguagesRightToLeftLast()) {
        SCOPED_TRACE(language.code);
        UseLanguage(language);
        const std::u16string name = DefaultNameIn(language);
        const std::vector<std::u16string> listed{name, u"Office"};

        const FavoritesBox sheet = OpenFavorites(printer);
        EXPECT_EQ(sheet.text, name);
        EXPECT_EQ(sheet.items, listed);
        const FavoritesBox passed = OpenFavorites(printer, {}, application);
        EXPECT_EQ(passed.text, name);
        EXPECT_EQ(passed.items, listed);
        EXPECT_EQ(FavoriteNameOf(passed.out), name);
    }
}

} // namespace
