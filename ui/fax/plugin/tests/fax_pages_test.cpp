// What the user sees and does on the two pages: texts from the language
// library or the plug-in's own, the lists in the features' order, the
// orientation pictures, the sheet's Apply button, the logo and the About
// page's support button.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fax_sheet_fixture.h"
#include "faxcomn/fax_resource_ids.h"
#include "platform/controls.h"
#include "platform/processes.h"
#include "platform_testing/resource_pictures.h"

using namespace faxprops_plugin_test;
using platform::TestUser;

namespace {

// Putting the empty u"" literal before the macro's literal joins them into one char16_t string,
// which can then be compared with each shell request's file.
const std::u16string kSupportSite = u"" ZERUV_MAKER_WEB_SITE;

// Keeps, in order, every shell request made so far whose file is exactly the support site. The
// tests count these before and after a sheet, since openings made earlier in the process stay in
// the list.
std::vector<platform::ShellRequest> SupportSiteOpenings() {
    std::vector<platform::ShellRequest> opened;
    for (const auto& request : platform::ShellRequests())
        if (request.file == kSupportSite)
            opened.push_back(request);
    return opened;
}

// Apply belongs to the sheet's frame, not to the page's dialog, so it is looked up on the sheet
// window directly rather than through Item.
bool ApplyLit(HWND sheet) { return TestUser::IsEnabled(GetDlgItem(sheet, IDC_APPLY_BUTTON)); }

} // namespace

// Each case opens the document sheet once. The "part" row mixes sources, so a wrong fallback shows
// up as single mismatched fields rather than as a wholly different page.
TEST_F(FaxSheetTest, SettingsTextsComeFromTheLibraryElseThePluginsOwn) {
    struct Case {
        const char* library;
        std::u16string paperGroup, sizeLabel, portrait, resolutionLabel;
        std::vector<std::u16string> papers, resolutions;
    };
    // The plug-in's own paper names use the multiplication sign where the libraries use a plain x,
    // so the list shows which source supplied it.
    const std::vector<std::u16string> ownPapers{u"A4(210×297 mm)", u"Letter(8.5×11 inch)", u"Legal(8.5×14 inch)"};
    const std::vector<std::u16string> papers{u"A4(210x297 mm)", u"Letter(8.5x11 inch)", u"Legal(8.5x14 inch)"};
    const std::vector<std::u16string> resolutions{u"Standard", u"Fine", u"Superfine", u"Photo"};
    const Case cases[] = {
        {"enus", u"Paper", u"Size:", u"Portrait", u"Resolution:", papers, resolutions},
        // The library's dialog, with the plug-in's own text where the library lacks one.
        {"part", u"Paper", u"尺寸", u"Portrait", u"Resolution:", papers, resolutions},
        {nullptr, u"纸张", u"尺寸", u"纵向", u"分辨率", ownPapers, {u"标准", u"精细", u"超精细", u"图片"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library ? c.library : "no library");
        // Writes the "enus" suffix to the registry and, unless the case is null, installs that
        // case's library under the English library's file name.
        UseLanguageLibrary(c.library);
        // As applications ask: the sheet starts from the queue's settings.
        std::vector<BYTE> out(kDevmodeBytes);
        OpenDocumentSheet([&](HWND sheet) {
            EXPECT_EQ(TestUser::Text(Item(sheet, IDC_FAX_PAPER_GROUP)), c.paperGroup);
            EXPECT_EQ(TestUser::Text(Item(sheet, IDC_FAX_SIZE_LABEL)), c.sizeLabel);
            EXPECT_EQ(TestUser::Text(Item(sheet, IDC_FAX_PORTRAIT)), c.portrait);
            EXPECT_EQ(TestUser::Text(Item(sheet, IDC_FAX_RESOLUTION_LABEL)), c.resolutionLabel);
            // In the features' order (the template's sort style notwithstanding), the current entries chosen.
            EXPECT_EQ(TestUser::Items(Item(sheet, IDC_FAX_PAPER_LIST)), c.papers);
            // Index 0 is A4, the first paper entry in the features' order.
            EXPECT_EQ(TestUser::Selection(Item(sheet, IDC_FAX_PAPER_LIST)), 0) << "A4 in an A4 country";
            EXPECT_EQ(TestUser::Items(Item(sheet, IDC_FAX_RESOLUTION_LIST)), c.resolutions);
            // Index 1 is the second entry, Fine, in each case's list.
            EXPECT_EQ(TestUser::Selection(Item(sheet, IDC_FAX_RESOLUTION_LIST)), 1) << "the default, fine";
            EXPECT_EQ(TestUser::CheckState(Item(sheet, IDC_FAX_PORTRAIT)), static_cast<UINT>(BST_CHECKED));
            // Cancelling ends the blocking DocumentPropertiesW call, so the loop can go on to the
            // next case.
            user_.PressSheetButton(sheet, IDCANCEL);
        }, reinterpret_cast<DEVMODEW*>(out.data()), nullptr, DM_PROMPT | DM_OUT_BUFFER);
        // Removes the installed library so the next case sees only what it installs. When no
        // library was installed, the remove finds nothing and does nothing.
        std::filesystem::remove(machine_.host(fax_test::kProgramDir + u"\\7306faxenus.dll"));
    }
}

TEST_F(FaxSheetTest, AnUnknownResolutionShowsTheNameOfTheEntryBeforeIt) {
    UseLanguageLibrary("enus");
    // One paper and three resolutions, the first and third with a height of 150, with defIndex 1
    // pointing at the 200 by 200 entry.
    fax_test::PutFile(kConfigFile, R"(<TAGUS_QUENLO><PRINTER_DRIVER><UI><D><PrinterFeatures><FeatureList>
        <Paper><P name="A4" paperNum="9" width="4961" height="7016"/></Paper>
        <Resolution defIndex="1"><R width="200" height="150"/><R width="200" height="200"/>
          <R width="200" height="150"/></Resolution>
        </FeatureList></PrinterFeatures></D></UI></PRINTER_DRIVER></TAGUS_QUENLO>)");
    OpenDocumentSheet([&](HWND sheet) {
        // Names follow the entries' heights. 150 matches no known name, so the first entry, which
        // has nothing before it, is shown empty, and the third takes the second's name, Fine.
        EXPECT_EQ(TestUser::Items(Item(sheet, IDC_FAX_RESOLUTION_LIST)),
                  (std::vector<std::u16string>{u"", u"Fine", u"Fine"}));
        user_.PressSheetButton(sheet, IDCANCEL);
    });
    // The unknown height, 150, is written to the trace while the list is filled.
    EXPECT_TRUE(fax_test::TraceHas("Init Resolution error value:150"));
}

// Apply lights only when a choice differs from the last applied state, and the two orientation
// pictures swap visibility with the radio buttons.
TEST_F(FaxSheetTest, OnlyARealChangeLightsApplyAndTheOrientationPictureFollows) {
    UseLanguageLibrary("enus");
    OpenDocumentSheet([&](HWND sheet) {
        HWND portraitPicture = Item(sheet, IDC_FAX_PORTRAIT_PICTURE);
        HWND landscapePicture = Item(sheet, IDC_FAX_LANDSCAPE_PICTURE);
        EXPECT_TRUE(TestUser::IsVisible(portraitPicture));
        EXPECT_FALSE(TestUser::IsVisible(landscapePicture));
        // The page holds the whole dialog, pictures included.
        RECT page{}, picture{};
        GetWindowRect(TestUser::CurrentPage(sheet), &page);
        GetWindowRect(landscapePicture, &picture);
        EXPECT_LE(picture.right, page.right);
        EXPECT_LE(picture.bottom, page.bottom);

        EXPECT_TRUE(user_.Click(Item(sheet, IDC_FAX_PORTRAIT)));
        EXPECT_FALSE(ApplyLit(sheet)) << "portrait was already chosen";
        EXPECT_TRUE(user_.Click(Item(sheet, IDC_FAX_LANDSCAPE)));
        EXPECT_TRUE(ApplyLit(sheet));
        EXPECT_FALSE(TestUser::IsVisible(portraitPicture));
        EXPECT_TRUE(TestUser::IsVisible(landscapePicture));

        // Applying makes landscape the new baseline, so clicking it again is no change, while
        // going back to portrait is one.
        user_.PressSheetButton(sheet, IDC_APPLY_BUTTON);
        EXPECT_FALSE(ApplyLit(sheet));
        EXPECT_TRUE(user_.Click(Item(sheet, IDC_FAX_LANDSCAPE)));
        EXPECT_FALSE(ApplyLit(sheet)) << "landscape was already chosen";
        EXPECT_TRUE(user_.Click(Item(sheet, IDC_FAX_PORTRAIT)));
        EXPECT_TRUE(ApplyLit(sheet));
        EXPECT_TRUE(TestUser::IsVisible(portraitPicture));
        EXPECT_FALSE(TestUser::IsVisible(landscapePicture));

        user_.PressSheetButton(sheet, IDC_APPLY_BUTTON);
        // Index 3 differs from the resolution applied so far, so choosing it lights Apply again.
        EXPECT_TRUE(user_.Choose(Item(sheet, IDC_FAX_RESOLUTION_LIST), 3));
        EXPECT_TRUE(ApplyLit(sheet)) << "a new resolution";
        user_.PressSheetButton(sheet, IDCANCEL);
    });
}

// The plug-in's own pictures and the language library's are drawings at the
// size of the controls that show them (a placeholder showed its id number).
TEST_F(FaxSheetTest, ThePicturesAreDrawingsAtTheSizeOfTheirControls) {
    UseLanguageLibrary("enus");
    // Maps each picture id to the client size of the control that shows it, measured on the live
    // sheet and used after the sheet closes.
    std::map<UINT, SIZE> controls;
    OpenDocumentSheet([&](HWND sheet) {
        for (auto [picture, control] :
             {std::pair{IDB_FAX_LANDSCAPE, IDC_FAX_LANDSCAPE_PICTURE},
              std::pair{IDB_FAX_PORTRAIT, IDC_FAX_PORTRAIT_PICTURE}, std::pair{IDB_FAX_LOGO, IDC_FAX_LOGO}}) {
            RECT client{};
            GetClientRect(Item(sheet, control), &client);
            controls[picture] = SIZE{client.right, client.bottom};
        }
        user_.PressSheetButton(sheet, IDCANCEL);
    });
    // Three entries prove the sheet was shown and every control was measured before the pictures
    // are read.
    ASSERT_EQ(controls.size(), 3u);
    // LOAD_LIBRARY_AS_DATAFILE maps the library only for its resources, without running its code;
    // it is the file UseLanguageLibrary installed.
    HMODULE library = LoadLibraryExW((fax_test::kProgramDir + u"\\7306faxenus.dll").c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(library, nullptr);
    // The plug-in's module is checked for the two orientation pictures, the language library for
    // the logo as well.
    const struct {
        const char* where;
        HMODULE module;
        std::vector<UINT> ids;
    } holders[] = {{"FaxProps", module_, {IDB_FAX_LANDSCAPE, IDB_FAX_PORTRAIT}},
                   {"language library", library, {IDB_FAX_LANDSCAPE, IDB_FAX_PORTRAIT, IDB_FAX_LOGO}}};
    for (const auto& holder : holders)
        for (UINT id : holder.ids) {
            SCOPED_TRACE(std::string(holder.where) + " picture " + std::to_string(id));
            const platform_testing::PictureSummary picture =
                platform_testing::ReadResourcePicture(holder.module, id);
            ASSERT_TRUE(picture.found);
            // controls is keyed by picture id, so each picture is compared with the size of its
            // own control.
            EXPECT_EQ(picture.width, controls[id].cx);
            EXPECT_EQ(picture.height, controls[id].cy);
            EXPECT_TRUE(picture.LooksDrawn()) << picture;
        }
    FreeLibrary(library);
}

TEST_F(FaxSheetTest, TheLogoOpensTheSupportSiteWhenItsTemplateLetsItReportClicks) {
    for (const char* library : {"enus", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(library ? library : "no library");
        UseLanguageLibrary(library);
        // Each pass counts support-site openings before its sheet, so only the click made in this
        // pass is judged.
        std::size_t before = SupportSiteOpenings().size();
        OpenDocumentSheet([&](HWND sheet) {
            user_.Click(Item(sheet, IDC_FAX_LOGO));
            user_.PressSheetButton(sheet, IDCANCEL);
        });
        auto opened = SupportSiteOpenings();
        if (library != nullptr) {
            ASSERT_EQ(opened.size(), before + 1);
            EXPECT_EQ(opened.back().verb, u"open");
            EXPECT_EQ(opened.back().showCommand, SW_SHOWNORMAL);
        } else {
            EXPECT_EQ(opened.size(), before) << "the plug-in's own logo reports no clicks";
        }
        std::filesystem::remove(machine_.host(fax_test::kProgramDir + u"\\7306faxenus.dll"));
    }
}

TEST_F(FaxSheetTest, AboutShowsTheDriverVersionAndRightsAndOpensTheSupportSite) {
    for (const char* library : {"enus", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(library ? library : "no library");
        UseLanguageLibrary(library);
        std::size_t before = SupportSiteOpenings().size();
        OpenDeviceSheet([&](HWND sheet) {
            // Driver name and version are the same in both passes; only the rights text and the
            // button's label change with the library.
            EXPECT_EQ(TestUser::Text(Item(sheet, IDC_FAX_DRIVER_NAME)), fax_test::kDriverName);
            EXPECT_EQ(TestUser::Text(Item(sheet, IDC_FAX_VERSION)), u"1.0.0.2");
            EXPECT_EQ(TestUser::Text(Item(sheet, IDC_FAX_RIGHTS)),
                      library ? u"All rights reserved." : u"版权所有，保留一切权利。");
            EXPECT_EQ(TestUser::Text(Item(sheet, IDC_FAX_SUPPORT_BUTTON)),
                      library ? u"Support web site" : u"技术支持网站");
            // Unlike the logo, the support button opens the site in both passes, with or without a
            // library.
            EXPECT_TRUE(user_.Click(Item(sheet, IDC_FAX_SUPPORT_BUTTON)));
            user_.PressSheetButton(sheet, IDCANCEL);
        });
        auto opened = SupportSiteOpenings();
        ASSERT_EQ(opened.size(), before + 1);
        EXPECT_EQ(opened.back().verb, u"open");
        EXPECT_EQ(opened.back().parameters, u"");
        EXPECT_EQ(opened.back().showCommand, SW_SHOWNORMAL);
        std::filesystem::remove(machine_.host(fax_test::kProgramDir + u"\\7306faxenus.dll"));
    }
}
