// The document and device sheets: through the spooler as an application and
// the printers folder open them, and against a recording host for what the
// plug-in hands the common property sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "devmode/devmode_layout.h"
#include "model/process_state.h"
#include "model/system_calls.h"
#include "platform/activation_context.h"
#include "platform_testing/programs.h"
#include "plugin/plugin_state.h"
#include "plugin/property_sheets.h"
#include "plugin/sheet_act_ctx.h"
#include "plugin/ui_context.h"
#include "resources/printprops_ids.h"
#include "platform/controls.h"
#include "platform/icons.h"
#include "platform/text.h"
#include "platform/window_picture.h"
#include "platform_testing/control_pictures.h"
#include "platform_testing/dialog_layout.h"
#include "platform_testing/shipped_languages.h"
#include "sheet_fixture.h"

namespace {

using namespace devmode;

// The page titles the English language library gives the document sheet, in tab order; the
// recording-host test compares the i-th added page's title with the i-th entry here.
const std::vector<std::u16string> kFourPages{u"Basic", u"Paper", u"Layout", u"Watermark"};

// Opens the document sheet as an application would through the spooler, visits every tab and
// cancels, then opens it again and presses OK to see what is committed.
TEST(PropertySheets, TheDocumentSheetThroughTheSpooler) {
    PrintPropsMachine m;
    ASSERT_TRUE(m.ok()) << m.installError();
    HANDLE printer = m.Open();
    std::vector<std::u16string> titles;
    bool shown = false;
    // The nullptr output and zero mode ask for no device mode back; shown is set only if the sheet
    // really appeared, so an early failure cannot pass as a cancel.
    EXPECT_EQ(RunDocumentSheet(
                  printer,
                  [&](HWND sheet, platform::TestUser& user) {
                      titles = PageTitles(sheet);
                      // Choosing each tab in turn makes every page's dialog get created at least
                      // once, and the expectation fails for any page that cannot be selected.
                      for (int i = 0; i < static_cast<int>(titles.size()); ++i) {
                          EXPECT_TRUE(user.ChoosePage(sheet, i));
                      }
                      user.PressSheetButton(sheet, IDCANCEL);
                  },
                  nullptr, 0, &shown),
              IDCANCEL);
    EXPECT_TRUE(shown);
    EXPECT_EQ(titles, kFourPages);

    // OK commits: the application gets our device mode and IDOK.
    std::vector<BYTE> out(kDevmodeSize, 0);
    // With a buffer of the full device-mode size passed as output, pressing OK makes the sheet
    // write the committed settings into it.
    EXPECT_EQ(RunDocumentSheet(
                  printer, [](HWND sheet, platform::TestUser& user) { user.PressSheetButton(sheet, IDOK); },
                  AsDevmode(out)),
              IDOK);
    // The private part follows the public fields at offset kPublicSize; finding the driver's
    // signature there shows the buffer was filled by this driver rather than left zeroed.
    EXPECT_EQ(Get(ConstBytes(out).subspan(kPublicSize), priv::Signature), kPrivSignature);
}

// Changes are made on three different pages before Cancel; the output is pre-filled with 0xEE so
// any write at all, even of unchanged values, would show.
TEST(PropertySheets, CancelAfterChangesOnEveryPageLeavesTheOutputAlone) {
    PrintPropsMachine m;
    ASSERT_TRUE(m.ok()) << m.installError();
    // The input device mode is the one an application would get from the printer, passed as the
    // last argument so the sheet starts from it.
    std::vector<BYTE> in = ApplicationDevmode(m.Open());
    std::vector<BYTE> out(kDevmodeSize, 0xEE);
    EXPECT_EQ(RunDocumentSheet(
                  m.Open(),
                  [&](HWND sheet, platform::TestUser& user) {
                      // The two-sided choice is made on the Basic page and then left, so a change
                      // is pending on a page that is not current when Cancel is pressed.
                      ASSERT_TRUE(user.Click(SheetItem(sheet, IDC_BASIC_LONG_EDGE)));
                      ASSERT_TRUE(user.ChoosePage(sheet, kPaperTab));
                      ASSERT_TRUE(user.Choose(SheetItem(sheet, IDC_PAPER_SIZE), u"Legal"));
                      ASSERT_TRUE(user.ChoosePage(sheet, kLayoutTab));
                      ASSERT_TRUE(user.Choose(SheetItem(sheet, IDC_LAYOUT_PAGES), u"2 pages"));
                      user.PressSheetButton(sheet, IDCANCEL);
                  },
                  AsDevmode(out), 0, nullptr, AsDevmode(in)),
              IDCANCEL);
    // Every byte must still be 0xEE: a cancelled sheet writes nothing to the output, not even part
    // of it.
    EXPECT_EQ(out, std::vector<BYTE>(kDevmodeSize, 0xEE));
}

TEST(PropertySheets, WithoutTheWatermarkTemplateThreePages) {
    PrintPropsMachine m;
    ASSERT_TRUE(m.ok()) << m.installError();
    // An older German library without the Watermark page.
    platform_testing::InstallProgram("printprops/fixtures/7306de.dll", std::u16string(kPluginFolder) + u"7306de.dll");
    // Storing German makes the plug-in load the library just installed under that language's name
    // instead of the default one.
    StoreLanguage(u"German");
    std::vector<std::u16string> titles;
    RunDocumentSheet(m.Open(), [&](HWND sheet, platform::TestUser& user) {
        titles = PageTitles(sheet);
        user.PressSheetButton(sheet, IDCANCEL);
    });
    // The missing template drops only its own page, and titles such as Allgemein show the strings
    // came from the German library.
    EXPECT_EQ(titles, (std::vector<std::u16string>{u"Allgemein", u"Papier", u"Layout"}));
}

// The device sheet carries a single page; OK is pressed rather than Cancel so the committing path
// runs as well.
TEST(PropertySheets, TheDeviceSheetHasOnePage) {
    PrintPropsMachine m;
    ASSERT_TRUE(m.ok()) << m.installError();
    std::vector<std::u16string> titles;
    bool shown = false;
    // RunDeviceSheet reports success as a boolean, not as a button id.
    EXPECT_TRUE(RunDeviceSheet(
        m.Open(),
        [&](HWND sheet, platform::TestUser& user) {
            titles = PageTitles(sheet);
            user.PressSheetButton(sheet, IDOK);
        },
        &shown));
    EXPECT_TRUE(shown);
    EXPECT_EQ(titles, (std::vector<std::u16string>{u"Device"}));
}

// Every page of both sheets, with the texts each language gives it, fits
// its texts in its controls and its controls in the page; Arabic and Hebrew
// pages are mirrored and show their pictures as drawn, as English does.
TEST(PropertySheets, EveryPageFitsItsTextsInEveryLanguage) {
    PrintPropsMachine m;
    ASSERT_TRUE(m.ok()) << m.installError();
    // Faults are collected instead of asserted at once, so a single run reports every language and
    // page whose layout breaks.
    std::vector<std::string> faults;
    // The pictures of each page ("document 1"...) in each language.
    std::map<std::string, std::map<std::u16string, std::map<int, platform::Picture>>> pictures;
    // Checks each page of the sheet it is given for layout faults and for a mirroring flag
    // matching the language, and keeps a picture of each control for the later comparison with
    // English.
    auto check = [&](HWND sheet, platform::TestUser& user, const std::u16string& language, const std::string& kind,
                     bool rightToLeft) {
        for (int i = 0; i < static_cast<int>(PageTitles(sheet).size()); ++i) {
            EXPECT_TRUE(user.ChoosePage(sheet, i));
            HWND page = platform::TestUser::CurrentPage(sheet);
            const std::string where = platform::ToUtf8(language) + " " + kind + " page " + std::to_string(i);
            for (auto& f : platform_testing::CheckDialogLayout(page))
                faults.push_back(where + ": " + platform_testing::Describe(f));
            // The flag must match in both directions: a left-to-right language whose page is
            // mirrored is a fault too.
            if (((GetWindowLongW(page, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0) != rightToLeft)
                faults.push_back(where + (rightToLeft ? ": not mirrored" : ": mirrored"));
            // Pictures are keyed by sheet kind and page index, then language, then control id, so
            // the same page lines up across languages.
            pictures[kind + " " + std::to_string(i)][language] = platform_testing::ControlPictures(page);
        }
        user.PressSheetButton(sheet, IDCANCEL);
    };
    // Every language library the build has, beside the driver as the
    // installer places them.
    // The right-to-left ones last: their flag stays set in the process once chosen.
    std::vector<platform_testing::ShippedLanguage> languages(std::begin(platform_testing::kShippedLanguages),
                                                             std::end(platform_testing::kShippedLanguages));
    // stable_partition moves right-to-left languages to the end while keeping the shipped order
    // within each group, which the comment above requires.
    std::stable_partition(languages.begin(), languages.end(), [](const auto& l) { return !l.rightToLeft; });
    for (const auto& l : languages) {
        const std::u16string language = l.word;
        const bool rightToLeft = l.rightToLeft;
        // The library file name is the fixed prefix plus the language code, the same file the
        // plug-in folder is given below.
        const std::string library = std::string("7306") + l.code + ".dll";
        platform_testing::InstallProgram("printprops/" + library,
                                         std::u16string(kPluginFolder) + platform::ToUtf16(library));
        StoreLanguage(language);
        RunDocumentSheet(m.Open(), [&](HWND sheet, platform::TestUser& user) {
            check(sheet, user, language, "document", rightToLeft);
        });
        RunDeviceSheet(m.Open(), [&](HWND sheet, platform::TestUser& user) {
            check(sheet, user, language, "device", rightToLeft);
        });
    }
    // Comparing with an empty list makes the failure message print every collected fault at once.
    EXPECT_EQ(faults, std::vector<std::string>{});
    // Every language's pictures are compared pixel for pixel with English's; English is included
    // and matches itself.
    for (const auto& [page, byLanguage] : pictures) {
        // at() throws std::out_of_range if English is not among the shipped languages, which fails
        // the test as an error.
        const auto& english = byLanguage.at(u"English");
        for (const auto& [language, shown] : byLanguage)
            for (const auto& [id, picture] : english) {
                SCOPED_TRACE(page + " " + platform::ToUtf8(language) + " control " + std::to_string(id));
                // Each control English shows must exist in every language; asserting here stops
                // the loop before at() on the next line could throw.
                ASSERT_TRUE(shown.count(id));
                // Only the pixels are compared, so a mirrored page passes only if it draws each
                // control's picture exactly as English does, unflipped.
                EXPECT_TRUE(shown.at(id).pixels == picture.pixels) << "not the English picture as drawn";
            }
    }
}

// What the sheet shows only for some choices fits too, in every language:
// the Paper page's closed box with an application's own size (about the
// widest the driver takes), and the Layout page's order and border boxes with every
// count of pages per sheet (two pages list orders of their own).
TEST(PropertySheets, TextsOfEveryChoiceFitInEveryLanguage) {
    // Unlike the other tests, the machine is built with explicit arguments, the print renderer
    // among them.
    PrintPropsMachine m{49, PrintPropsMachine::Renderer::PrintRender};
    ASSERT_TRUE(m.ok()) << m.installError();
    // A device mode of only the public part, as an application with its own paper size would pass
    // it; dmDriverExtra stays zero from the fill, so no private part follows.
    std::vector<BYTE> ownSize(kPublicSize, 0);
    Set(ownSize, pub::dmDeviceName, kDriverName);
    Set(ownSize, pub::dmSpecVersion, static_cast<std::int16_t>(kSpecVersion));
    Set(ownSize, pub::dmSize, static_cast<std::int16_t>(kPublicSize));
    Set(ownSize, pub::dmFields,
        static_cast<std::uint32_t>(DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH));
    Set(ownSize, pub::dmOrientation, static_cast<std::int16_t>(DMORIENT_PORTRAIT));
    // DMPAPER_USER means the size is taken from dmPaperWidth and dmPaperLength, which DEVMODE
    // gives in tenths of a millimetre.
    Set(ownSize, pub::dmPaperSize, static_cast<std::int16_t>(DMPAPER_USER));
    Set(ownSize, pub::dmPaperWidth, static_cast<std::int16_t>(2149)); // just short of Legal, which it would be
    // 3549 tenths is 354.9 mm; the paper-size box text is checked below for "354", the whole
    // millimetres of this length.
    Set(ownSize, pub::dmPaperLength, static_cast<std::int16_t>(3549));
    std::vector<std::string> faults;
    auto check = [&](HWND page, const std::string& where) {
        for (auto& f : platform_testing::CheckDialogLayout(page))
            faults.push_back(where + ": " + platform_testing::Describe(f));
    };
    // Left-to-right languages come first for the reason given in the previous test: a
    // right-to-left choice stays set in the process.
    for (const auto& language : ShippedLanguagesRightToLeftLast()) {
        UseLanguage(language);
        const std::string word = platform::ToUtf8(language.word);
        ChooseOnSheet(
            m.Open(),
            [&](HWND sheet, platform::TestUser& user) {
                ASSERT_TRUE(user.ChoosePage(sheet, kPaperTab));
                const std::u16string shown = platform::TestUser::Text(SheetItem(sheet, IDC_PAPER_SIZE));
                // The closed box must show the application's own size, recognised by its length,
                // rather than a named size near it.
                EXPECT_NE(shown.find(u"354"), std::u16string::npos) << word << ": the own size is chosen, not " << platform::ToUtf8(shown);
                check(platform::TestUser::CurrentPage(sheet), word + " Paper page, own size");
                ASSERT_TRUE(user.ChoosePage(sheet, kLayoutTab));
                HWND counts = SheetItem(sheet, IDC_LAYOUT_PAGES);
                // Every pages-per-sheet count is chosen in turn because the order and border boxes
                // list different choices for different counts, and the page layout is checked
                // after each.
                for (int i = 0; i < static_cast<int>(platform::TestUser::Items(counts).size()); ++i) {
                    ASSERT_TRUE(user.Choose(counts, i));
                    check(platform::TestUser::CurrentPage(sheet),
                          word + " Layout page, " + platform::ToUtf8(platform::TestUser::Text(counts)));
                }
                user.PressSheetButton(sheet, IDCANCEL);
            },
            ownSize);
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
}

// The pages' information icons come from the bitmap library at their size
// and are drawn, a blue disc, on the Basic, Paper and Layout pages alike in a
// left-to-right language and in both right-to-left ones, whose mirrored
// pages draw each icon mirrored in its place, as Windows draws icons in
// mirrored windows.
TEST(PropertySheets, TheInformationIconsAreDrawn) {
    // Each page with a choice that shows an icon: two-sided printing, the
    // Paper page as it opens, two pages per sheet (no zoom then).
    const struct {
        // Tab index passed to ChoosePage.
        int page;
        // Ids of the icons the page holds: every one's size is checked, but pictures are taken
        // only of those visible.
        std::vector<int> icons;
        // Optional action that brings the icons into view; left empty for the Paper page, whose
        // icons show as it opens.
        std::function<void(HWND page, platform::TestUser& user)> choose;
    } pages[] = {{kBasicTab,
                  {IDC_BASIC_MEDIA_ICON, IDC_BASIC_DUPLEX_ICON},
                  [](HWND page, platform::TestUser& user) { user.Click(GetDlgItem(page, IDC_BASIC_LONG_EDGE)); }},
                 {kPaperTab, {IDC_PAPER_MEDIA_ICON, IDC_PAPER_SOURCE_ICON, IDC_PAPER_FEED_ICON}, {}},
                 {kLayoutTab,
                  {IDC_LAYOUT_ZOOM_ICON},
                  [](HWND page, platform::TestUser& user) { user.Choose(GetDlgItem(page, IDC_LAYOUT_PAGES), 1); }}};
    // The disc colour, counted by exact match against every pixel of the page and icon pictures.
    constexpr std::uint32_t kDisc = 0x2050D0u;
    // By page: the blue pixels of the page's picture, and each shown icon's picture.
    std::map<std::string, std::map<int, std::size_t>> blue;
    std::map<std::string, std::map<int, platform::Picture>> shown;
    // One left-to-right language and both right-to-left ones; the English run is the reference the
    // others are compared with after the loop.
    for (const char* code : {"enus", "ar", "he"}) {
        // The result of find_if is dereferenced without a check against end, so each code listed
        // must be one of the shipped languages.
        const auto& language = *std::find_if(std::begin(platform_testing::kShippedLanguages),
                                             std::end(platform_testing::kShippedLanguages),
                                             [&](const auto& l) { return std::string(l.code) == code; });
        // A fresh machine per language, built for that language.
        PrintPropsMachine m(language);
        ASSERT_TRUE(m.ok()) << m.installError();
        RunDocumentSheet(m.Open(), [&](HWND sheet, platform::TestUser& user) {
            for (const auto& p : pages) {
                ASSERT_TRUE(user.ChoosePage(sheet, p.page));
                HWND page = platform::TestUser::CurrentPage(sheet);
                if (p.choose)
                    p.choose(page, user);
                platform::Picture picture;
                ASSERT_TRUE(platform::PictureOfWindow(page, picture));
                // Counting disc pixels over the whole page shows icons are drawn on it wherever
                // mirroring places them.
                blue[code][p.page] = std::count(picture.pixels.begin(), picture.pixels.end(), kDisc);
                for (int id : p.icons) {
                    HWND icon = GetDlgItem(page, id);
                    ASSERT_NE(icon, nullptr);
                    // STM_GETICON gives the icon set on the static control; its width must be 18
                    // for every icon, shown or hidden.
                    HICON image = reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0));
                    EXPECT_EQ(platform::IconSizeOf(image).cx, 18);
                    // A hidden icon's window picture would not show the drawn icon, so only
                    // visible ones are captured; the per-language counts of captured icons are
                    // compared later.
                    if (IsWindowVisible(icon))
                        ASSERT_TRUE(platform::PictureOfWindow(icon, shown[code][id]));
                }
            }
            user.PressSheetButton(sheet, IDCANCEL);
        });
        // Clears process-wide state, the right-to-left flag among it, so the next language starts
        // afresh.
        ResetProcessStateForTests();
    }
    // More than 40 disc pixels on a page in English shows at least one icon is really drawn there.
    for (const auto& p : pages)
        EXPECT_GT(blue["enus"][p.page], 40u) << "page " << p.page << " shows an icon";
    for (const char* code : {"ar", "he"}) {
        SCOPED_TRACE(code);
        // Mirroring moves icons but must draw exactly as many disc pixels on each page as English
        // does.
        EXPECT_EQ(blue[code], blue["enus"]) << "as many icon pixels on each page";
        // The same number of visible icons, so every English id has a counterpart in this
        // language.
        ASSERT_EQ(shown[code].size(), shown["enus"].size());
        for (const auto& [id, english] : shown["enus"]) {
            SCOPED_TRACE(id);
            const platform::Picture& icon = shown[code][id];
            EXPECT_GT(std::count(icon.pixels.begin(), icon.pixels.end(), kDisc), 40);
            ASSERT_EQ(icon.width, english.width);
            ASSERT_EQ(icon.height, english.height);
            // Pixel x in a row must equal English pixel width-1-x of the same row: for an icon 18
            // wide, x=0 pairs with 17 and x=17 with 0, a left-right flip with rows unchanged.
            for (int y = 0; y < icon.height; ++y)
                for (int x = 0; x < icon.width; ++x)
                    ASSERT_EQ(icon.pixels[static_cast<std::size_t>(y * icon.width + x)],
                              english.pixels[static_cast<std::size_t>(y * icon.width + icon.width - 1 - x)])
                        << "the English icon mirrored, at " << x << "," << y;
        }
    }
}

// ---- Against a recording host (the plug-in's code linked into the test) ------------

struct AddedPage {
    // A copy of the page structure as handed to the host; pointers in it are copied as pointers,
    // not the data behind them.
    PROPSHEETPAGEW record;
    // The title copied out as text, left empty when the page does not ask for PSP_USETITLE.
    std::u16string title;
};
// Pages recorded by the host in the current test; SetUp clears it.
std::vector<AddedPage> gAdded;
// The host's answer to each page it is asked to add: 1 accepts, and a test sets 0 to refuse.
LONG_PTR gAddAnswer = 1;

// Plays the common property sheet's callback: it records each request to add a page and answers 1
// to every other function.
LONG_PTR RecordingHost(HANDLE, UINT function, LPARAM lParam1, LPARAM) {
    if (function != CPSFUNC_ADD_PROPSHEETPAGEW) {
        return 1;
    }
    const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam1);
    // pszTitle is read as a string only under PSP_USETITLE, since otherwise it may hold a resource
    // id made with MAKEINTRESOURCE.
    gAdded.push_back({*page, (page->dwFlags & PSP_USETITLE) ? std::u16string(page->pszTitle) : u""});
    return gAddAnswer;
}

// Drives DocumentPropertySheet directly with a hand-built PROPSHEETUI_INFO, so each reason can be
// sent in the order a sheet's life takes and the results inspected.
class RecordedSheet : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m.ok()) << m.installError();
        printer = m.Open();
        name = kDriverName;
        header.cbSize = sizeof header;
        header.hPrinter = printer;
        // The printer name points into the fixture's own string, which lives as long as the header
        // it is given through.
        header.pszPrinterName = name.data();
        header.fMode = DM_PROMPT;
        info.cbSize = sizeof info;
        info.Version = PROPSHEETUI_INFO_VERSION;
        // An opaque handle value handed back to the host, which ignores it.
        info.hComPropSheet = reinterpret_cast<HANDLE>(0x5E);
        info.pfnComPropSheet = RecordingHost;
        info.lParamInit = reinterpret_cast<LPARAM>(&header);
        // Recorded pages and the host's answer are reset so no test sees another's.
        gAdded.clear();
        gAddAnswer = 1;
    }
    // Restores the default system calls and clears process state, since a test may replace
    // freeLibrary or leave a language chosen.
    void TearDown() override {
        ResetSystemCalls();
        ResetProcessStateForTests();
    }
    // Reuses the one info structure, so UserData and Result set on init carry over to later
    // reasons as they would in a real sheet.
    LONG Call(WORD reason, LPARAM lParam = 0) {
        info.Reason = reason;
        return DocumentPropertySheet(&info, lParam);
    }

    PrintPropsMachine m;
    HANDLE printer = nullptr;
    std::u16string name;
    DOCUMENTPROPERTYHEADER header{};
    PROPSHEETUI_INFO info{};
};

// Takes one sheet through init, info header, set result, an unknown reason and destroy, checking
// the added pages and the first page's callback on the way.
TEST_F(RecordedSheet, PagesFlagsAndTheSheetsLife) {
    ASSERT_EQ(Call(PROPSHEETUI_REASON_INIT), 1);
    // Init leaves the plug-in's UI context in UserData; every page record's lParam is expected to
    // point at it too.
    auto* context = reinterpret_cast<UI_CONTEXT*>(info.UserData);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(info.Result, 0u);
    ASSERT_EQ(gAdded.size(), 4u);
    HANDLE actCtx = gAdded[0].record.hActCtx;
    ASSERT_NE(actCtx, nullptr);
    // This one sheet holds a single reference to the activation context, and every page carries
    // the same handle.
    EXPECT_EQ(platform::ActivationContextReferences(actCtx), 1);
    // The dialog template ids the four pages must use, in tab order.
    const int templates[] = {111, 693, 626, 645};
    for (std::size_t i = 0; i < gAdded.size(); ++i) {
        const PROPSHEETPAGEW& p = gAdded[i].record;
        EXPECT_EQ(p.dwSize, static_cast<DWORD>(PROPSHEETPAGEW_V4_SIZE));
        EXPECT_EQ(p.pszTemplate, MAKEINTRESOURCEW(templates[i]));
        EXPECT_EQ(p.hInstance, context->languageLibrary);
        EXPECT_EQ(p.lParam, reinterpret_cast<LPARAM>(context));
        EXPECT_EQ(gAdded[i].title, kFourPages[i]);
        EXPECT_EQ(p.hActCtx, actCtx);
        // Only the first page asks for a callback, so only its creation and release reach
        // PageCallback.
        DWORD expected = PSP_USEICONID | PSP_HASHELP | PSP_USETITLE | PSP_USEFUSIONCONTEXT |
                         (i == 0 ? PSP_USECALLBACK : 0);
        EXPECT_EQ(p.dwFlags, expected) << i;
        EXPECT_EQ(p.pfnCallback != nullptr, i == 0);
    }

    PROPSHEETUI_INFO_HEADER infoHeader{};
    ASSERT_EQ(Call(PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&infoHeader)), 1);
    EXPECT_EQ(infoHeader.Flags, PSUIHDRF_PROPTITLE);
    EXPECT_EQ(std::u16string(infoHeader.pTitle), name);
    EXPECT_EQ(infoHeader.IconID, kSheetIconId);

    // Setting the result passes CPSUI_OK through to the info's Result, where the caller reads it.
    SETRESULT_INFO result{sizeof(SETRESULT_INFO), 0, nullptr, CPSUI_OK};
    ASSERT_EQ(Call(PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&result)), 1);
    EXPECT_EQ(info.Result, static_cast<ULONG_PTR>(CPSUI_OK));
    // A reason the plug-in does not know is answered with -1.
    EXPECT_EQ(Call(7), -1);

    // The first page's release commits once more only after a change.
    context->changed = 0;
    // With nothing changed, release returns 1 and leaves the changed flag at zero.
    EXPECT_EQ(PageCallback(nullptr, PSPCB_RELEASE, &gAdded[0].record), 1u);
    EXPECT_EQ(context->changed, 0u);
    // With changed set, release rewrites the settings: the duplex field set to 5 here reads 1
    // afterwards.
    Set(context->settings.publicPart, pub::dmDuplex, static_cast<std::int16_t>(5));
    context->changed = 1;
    PageCallback(nullptr, PSPCB_RELEASE, &gAdded[0].record);
    EXPECT_EQ(Get(context->settings.publicPart, pub::dmDuplex), 1);
    // Create returns 1 so the page may be made; add-ref returns 0.
    EXPECT_EQ(PageCallback(nullptr, PSPCB_CREATE, &gAdded[0].record), 1u);
    EXPECT_EQ(PageCallback(nullptr, PSPCB_ADDREF, &gAdded[0].record), 0u);

    // The last sheet to go releases the activation context.
    EXPECT_EQ(Call(PROPSHEETUI_REASON_DESTROY, TRUE), 1);
    // After destroy no sheet holds the activation context and its reference count is back to zero.
    EXPECT_EQ(SheetActCtxHolders(), 0);
    EXPECT_EQ(platform::ActivationContextReferences(actCtx), 0);
}

TEST_F(RecordedSheet, TwoSheetsShareOneActivationContext) {
    // The copy is taken before the first init, so the second sheet starts without the first one's
    // UserData.
    PROPSHEETUI_INFO second = info;
    ASSERT_EQ(Call(PROPSHEETUI_REASON_INIT), 1);
    second.Reason = PROPSHEETUI_REASON_INIT;
    ASSERT_EQ(DocumentPropertySheet(&second, 0), 1);
    ASSERT_EQ(gAdded.size(), 8u);
    HANDLE actCtx = gAdded[0].record.hActCtx;
    // The second sheet's first page is the fifth record, and it carries the first sheet's
    // activation context.
    EXPECT_EQ(gAdded[4].record.hActCtx, actCtx);
    EXPECT_EQ(SheetActCtxHolders(), 2);
    Call(PROPSHEETUI_REASON_DESTROY, TRUE);
    // One reference remains after the first sheet goes; only the second destroy brings it to zero.
    EXPECT_EQ(platform::ActivationContextReferences(actCtx), 1);
    second.Reason = PROPSHEETUI_REASON_DESTROY;
    DocumentPropertySheet(&second, TRUE);
    EXPECT_EQ(platform::ActivationContextReferences(actCtx), 0);
}

// When the host refuses the first page no further pages are offered, yet init still reports
// success.
TEST_F(RecordedSheet, AddingStopsAtTheFirstRefusedPage) {
    gAddAnswer = 0;
    ASSERT_EQ(Call(PROPSHEETUI_REASON_INIT), 1);
    EXPECT_EQ(gAdded.size(), 1u);
    Call(PROPSHEETUI_REASON_DESTROY, FALSE);
}

// Init answers -1 both without a header and without a printer, and neither attempt adds a page or
// holds the activation context.
TEST_F(RecordedSheet, RefusedWithoutHeaderOrContext) {
    info.lParamInit = 0;
    EXPECT_EQ(Call(PROPSHEETUI_REASON_INIT), -1);
    info.lParamInit = reinterpret_cast<LPARAM>(&header);
    header.hPrinter = nullptr; // no printer: no context
    EXPECT_EQ(Call(PROPSHEETUI_REASON_INIT), -1);
    EXPECT_TRUE(gAdded.empty());
    EXPECT_EQ(SheetActCtxHolders(), 0);
}

// DM_NOPERMISSION in the caller's mode is noted as a flag in the UI context.
TEST_F(RecordedSheet, NoPermissionIsNotedFromTheCallersMode) {
    header.fMode = DM_PROMPT | DM_NOPERMISSION;
    ASSERT_EQ(Call(PROPSHEETUI_REASON_INIT), 1);
    EXPECT_EQ(reinterpret_cast<UI_CONTEXT*>(info.UserData)->noPermission, 1u);
    Call(PROPSHEETUI_REASON_DESTROY, TRUE);
}

// Right-to-left languages take their pictures from the language library,
// which the sheet's end releases once.
std::map<HMODULE, int> gFrees;
// Counts each module freed, then frees it through the default call so the library really unloads.
BOOL CountingFree(HMODULE module) {
    ++gFrees[module];
    return DefaultSystemCalls().freeLibrary(module);
}

// With Hebrew the bitmap library is the language library itself, so destroying the sheet must free
// that one module once, not once for each role.
TEST_F(RecordedSheet, RightToLeftReleasesTheLanguageLibraryOnce) {
    StoreLanguage(u"Hebrew");
    ModelSystemCalls calls = DefaultSystemCalls();
    calls.freeLibrary = CountingFree;
    SetSystemCalls(calls);
    gFrees.clear();
    ASSERT_EQ(Call(PROPSHEETUI_REASON_INIT), 1);
    auto* context = reinterpret_cast<UI_CONTEXT*>(info.UserData);
    ASSERT_TRUE(IsRightToLeft());
    HMODULE language = context->languageLibrary;
    EXPECT_EQ(context->bitmapLibrary, language);
    // Counts are cleared after init so that only frees made by destroy are measured.
    gFrees.clear(); // choosing the language tries libraries on the way
    Call(PROPSHEETUI_REASON_DESTROY, TRUE);
    EXPECT_EQ(gFrees[language], 1);
}

} // namespace
