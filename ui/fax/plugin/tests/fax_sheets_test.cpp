// The fax queue's property sheets: one page per sheet, its frame, title and
// activation context, what the common UI's refusal and bad arguments give,
// Apply's device mode, and the context help of both pages.
#include <gtest/gtest.h>

#include <cstring>

#include "fax_sheet_fixture.h"
#include "faxcomn/fax_resource_ids.h"
#include "platform/activation_context.h"
#include "platform/bytes.h"
#include "platform/html_help.h"
#include "platform/text.h"
#include "platform/window_picture.h"
#include "platform_testing/dialog_layout.h"
#include "sheet_pictures.h"

using namespace faxprops_plugin_test;
using platform::TestUser;

namespace {

// A fax device mode at standard resolution, as an application hands one in.
std::vector<BYTE> StandardResolutionInput() {
    // Offsets follow DEVMODEW: the device name's UTF-16 units start at 0 and the fixed fields at
    // 64. dmSize 220 plus dmDriverExtra 4844 makes kDevmodeBytes, 5064, and the driver's private
    // part is left zero.
    std::vector<BYTE> dm(kDevmodeBytes, 0);
    std::u16string name = kQueue;
    for (std::size_t i = 0; i < name.size(); ++i)
        platform::PutU16LE(dm, 2 * i, name[i]);
    platform::PutU16LE(dm, 64, 0x0401); // dmSpecVersion
    platform::PutU16LE(dm, 66, 0x0500); // dmDriverVersion
    platform::PutU16LE(dm, 68, 220);    // dmSize
    platform::PutU16LE(dm, 70, 4844);   // dmDriverExtra
    // The fields mask is written as is, the same value in both builders.
    platform::PutU32LE(dm, 72, 0x12D0F);
    platform::PutU16LE(dm, 76, 1);   // portrait
    platform::PutU16LE(dm, 78, 9);   // A4
    // A4's length and width, 2970 by 2100, in tenths of a millimetre.
    platform::PutU16LE(dm, 80, 2970);
    platform::PutU16LE(dm, 82, 2100);
    platform::PutU16LE(dm, 86, 1);   // copies
    platform::PutU16LE(dm, 90, 200); // print quality
    platform::PutU16LE(dm, 92, 1);   // monochrome
    // Offset 96 is dmYResolution: 100 here for standard, against 200 for fine in
    // LetterLandscapeFine.
    platform::PutU16LE(dm, 96, 100); // standard
    return dm;
}

// Letter, landscape, fine: the whole device mode the sheet writes.
std::vector<BYTE> LetterLandscapeFine() {
    // Same header as StandardResolutionInput. It differs in orientation, paper, size, resolution
    // and the form name at offset 102 (dmFormName), and every byte it leaves zero must also be
    // zero in what the sheet writes.
    std::vector<BYTE> dm(kDevmodeBytes, 0);
    std::u16string name = kQueue;
    for (std::size_t i = 0; i < name.size(); ++i)
        platform::PutU16LE(dm, 2 * i, name[i]);
    platform::PutU16LE(dm, 64, 0x0401);
    platform::PutU16LE(dm, 66, 0x0500);
    platform::PutU16LE(dm, 68, 220);
    platform::PutU16LE(dm, 70, 4844);
    platform::PutU32LE(dm, 72, 0x12D0F);
    platform::PutU16LE(dm, 76, 2);    // landscape
    platform::PutU16LE(dm, 78, 1);    // Letter
    platform::PutU16LE(dm, 80, 2794); // length, tenths of a millimetre
    platform::PutU16LE(dm, 82, 2159); // width
    platform::PutU16LE(dm, 86, 1);
    platform::PutU16LE(dm, 90, 200);
    platform::PutU16LE(dm, 92, 1);
    platform::PutU16LE(dm, 96, 200); // fine
    std::u16string form = u"Letter";
    for (std::size_t i = 0; i < form.size(); ++i)
        platform::PutU16LE(dm, 102 + 2 * i, form[i]);
    return dm;
}

// Three papers and, unless resolutions is false, four resolution entries with defIndex 1. The
// given help records are spliced into HELP_ID_MAP.
std::string Config(const std::string& helpEntries, bool resolutions = true) {
    std::string res = resolutions ? R"(<ResolutionEntry width="200" height="100"/>
        <ResolutionEntry width="200" height="200"/><ResolutionEntry width="200" height="400"/>
        <ResolutionEntry width="300" height="300"/>)"
                                  : "";
    return R"(<?xml version="1.0" encoding="utf-8"?>
<TAGUS_QUENLO><PRINTER_DRIVER><UI><FaxDriver><PrinterFeatures><FeatureList>
  <Paper><P name="A4" paperNum="9" width="4961" height="7016" unit="600"/>
    <P name="Letter" paperNum="1" width="5100" height="6600" unit="600"/>
    <P name="Legal" paperNum="5" width="5100" height="8400" unit="600"/></Paper>
  <Resolution defIndex="1">)" +
           res + R"(</Resolution><Orientation defIndex="1"/>
</FeatureList></PrinterFeatures><RC><HELP_ID_MAP>)" +
           helpEntries + R"(</HELP_ID_MAP></RC></FaxDriver></UI></PRINTER_DRIVER></TAGUS_QUENLO>)";
}

// The help topics of the tests' configuration: 5501 twice (the last wins),
// 5502 none (the first record's topic).
const std::string kHelpEntries = R"(<H ctrlID="5001" helpID="100"/><H ctrlID="5501" helpID="101"/>
    <H ctrlID="5501" helpID="102"/><H ctrlID="5002" helpID="200"/>)";

// pszPrinterName points into name, so name must outlive the header. cbOut is passed apart from the
// buffer so a test can claim less room than the buffer has.
DOCUMENTPROPERTYHEADER Header(HANDLE printer, std::u16string& name, DEVMODEW* out, DWORD fMode, DWORD cbOut) {
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer;
    header.pszPrinterName = name.data();
    header.pdmOut = out;
    header.cbOut = cbOut;
    header.fMode = fMode;
    return header;
}

// The help request F1 makes on a control (the window layer's controls keep
// F1 to themselves, so the test hands on what the system would).
void PressF1(HWND control) {
    // The fields in order are: size, window context, the control's id and handle, no context id
    // and no mouse position.
    HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(control), control, 0, {0, 0}};
    SendMessageW(control, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

// Collects the parameters of every HtmlHelp request in order, checking that each names the test's
// help file; other shell requests are skipped.
std::vector<std::u16string> HelpTopicsShown() {
    std::vector<std::u16string> topics;
    for (const auto& request : platform::ShellRequests()) {
        if (request.verb != u"HtmlHelp")
            continue;
        EXPECT_EQ(request.file, kHelpFile);
        topics.push_back(request.parameters);
    }
    return topics;
}

} // namespace

// ---- Pages, titles and frames -----------------------------------------------------

TEST_F(FaxSheetTest, EachSheetShowsOnePageTitledFromTheLanguageLibraryElseEmpty) {
    struct Case {
        const char* library;
        std::u16string documentTitle;
        std::u16string deviceTitle;
    };
    // The "part" library lacks the document page's title, so that tab is empty, yet it has the
    // About title.
    for (const Case& c : {Case{"enus", u"Fax Settings", u"About"}, Case{"part", u"", u"About"},
                          Case{nullptr, u"传真设置", u"关于"}}) {
        SCOPED_TRACE(c.library ? c.library : "no library");
        UseLanguageLibrary(c.library);
        std::vector<std::u16string> tabs;
        OpenDocumentSheet([&](HWND sheet) {
            // PSM_GETTABCONTROL gives the sheet's tab control; its items are the page titles, and
            // there must be exactly one per sheet.
            tabs = TestUser::Items(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)));
            EXPECT_NE(Item(sheet, IDC_FAX_PAPER_LIST), nullptr) << "the settings dialog lies in the page";
            user_.PressSheetButton(sheet, IDCANCEL);
        });
        EXPECT_EQ(tabs, std::vector<std::u16string>{c.documentTitle});
        OpenDeviceSheet([&](HWND sheet) {
            tabs = TestUser::Items(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)));
            EXPECT_EQ(TestUser::Text(Item(sheet, IDC_FAX_VERSION)), u"1.0.0.2");
            user_.PressSheetButton(sheet, IDCANCEL);
        });
        EXPECT_EQ(tabs, std::vector<std::u16string>{c.deviceTitle});
        std::filesystem::remove(machine_.host(fax_test::kProgramDir + u"\\7306faxenus.dll"));
    }
}

// Both sheets' pages, with each library's texts and the plug-in's own, fit
// their texts in their controls and their controls in their pages.
TEST_F(FaxSheetTest, EveryPageFitsItsTextsWithEachLibrary) {
    // Faults from every library are gathered and compared with an empty list once, so one run
    // reports every misfit rather than stopping at the first.
    std::vector<std::string> faults;
    auto check = [&](HWND sheet, const std::string& where) {
        for (auto& f : platform_testing::CheckDialogLayout(TestUser::CurrentPage(sheet)))
            faults.push_back(where + ": " + platform_testing::Describe(f));
        user_.PressSheetButton(sheet, IDCANCEL);
    };
    // Every language's library (each put where the English one is looked
    // for), an older library lacking texts, and none.
    for (const char* library : {"zhcn", "enus", "ru", "ja", "ar", "fr", "it", "esmx", "sv", "no", "he", "de", "zhtw",
                                "tr", "part", static_cast<const char*>(nullptr)}) {
        UseLanguageLibrary(library);
        const std::string where = library ? library : "own texts";
        OpenDocumentSheet([&](HWND sheet) { check(sheet, where + " document"); });
        OpenDeviceSheet([&](HWND sheet) { check(sheet, where + " device"); });
        std::filesystem::remove(machine_.host(fax_test::kProgramDir + u"\\7306faxenus.dll"));
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
}

// Runs the export with the recording host for a full library and a partial one. In the partial
// case the plug-in's own frame is used, and the page must run in an activation context that is
// released once the sheet closes.
TEST_F(FaxSheetTest, PageDescriptorTakesTheFrameFromTheLibraryOrOwnModuleWithItsActivationContext) {
    std::u16string name = kQueue;
    HANDLE printer = Open();
    std::vector<BYTE> out(kDevmodeBytes);
    for (const char* library : {"enus", "part"}) {
        SCOPED_TRACE(library);
        UseLanguageLibrary(library);
        RecordingHost host;
        auto header = Header(printer, name, reinterpret_cast<DEVMODEW*>(out.data()), DM_PROMPT | DM_OUT_BUFFER,
                             kDevmodeBytes);
        PROPSHEETUI_INFO info{};
        // Captured while the sheet is up, and only if the page's context is then referenced;
        // otherwise it stays null.
        HANDLE context = nullptr;
        EXPECT_EQ(RunDocumentSheet(host, header, [&](HWND sheet) {
            context = platform::ActivationContextReferences(host.added.at(0).hActCtx) > 0 ? host.added.at(0).hActCtx
                                                                                          : nullptr;
            user_.PressSheetButton(sheet, IDCANCEL);
        }, &info), 1);
        ASSERT_EQ(host.added.size(), 1u);
        const PROPSHEETPAGEW& page = host.added[0];
        EXPECT_EQ(page.dwSize, 104u);
        EXPECT_EQ(page.pszTemplate, MAKEINTRESOURCEW(IDD_FAX_PAGE_FRAME));
        // The page's lParam equals the UserData that INIT left in the info.
        EXPECT_EQ(page.lParam, static_cast<LPARAM>(info.UserData));
        EXPECT_EQ(info.Result, static_cast<ULONG_PTR>(CPSUI_CANCEL)) << "the sheet was cancelled";
        if (std::string(library) == "enus") {
            // A frame of a library loaded as data has no file to make a context from.
            EXPECT_EQ(page.dwFlags, static_cast<DWORD>(PSP_USETITLE | PSP_HASHELP));
            EXPECT_EQ(page.hActCtx, nullptr);
            EXPECT_NE(page.hInstance, module_);
        } else {
            EXPECT_EQ(page.dwFlags, static_cast<DWORD>(PSP_USETITLE | PSP_HASHELP | PSP_USEFUSIONCONTEXT));
            EXPECT_EQ(page.hInstance, module_);
            ASSERT_NE(context, nullptr) << "the page ran in the sheet's context";
            // After the sheet and DESTROY, no references to the context remain.
            EXPECT_EQ(platform::ActivationContextReferences(context), 0) << "the sheet released its context";
        }
    }
}

// A refused page makes INIT answer 0 and set no result, though the descriptor was still offered
// once. The device export, given no header, answers -1 and adds nothing.
TEST_F(FaxSheetTest, RefusedPageAndMissingHeaderFailTheSheet) {
    UseLanguageLibrary("enus");
    std::u16string name = kQueue;
    RecordingHost host;
    host.refuse = true;
    auto header = Header(Open(), name, nullptr, DM_PROMPT, 0);
    PROPSHEETUI_INFO info{};
    EXPECT_EQ(RunDocumentSheet(host, header, {}, &info), 0);
    EXPECT_EQ(info.Result, 0u);
    EXPECT_EQ(host.added.size(), 1u);
    EXPECT_TRUE(fax_test::TraceHas("pfnComPropSheet(ADD_PROPSHEETPAGE) returned NULL Handle"));

    // The device sheet without its header.
    RecordingHost deviceHost;
    // lParamInit 0 leaves the device export with no header at all.
    PROPSHEETUI_INFO device{};
    device.cbSize = sizeof device;
    device.Reason = PROPSHEETUI_REASON_INIT;
    device.hComPropSheet = &deviceHost;
    device.lParamInit = 0;
    EXPECT_EQ(exports_.devicePropertySheets(&device, 0), -1);
    EXPECT_TRUE(deviceHost.added.empty());
    EXPECT_TRUE(fax_test::TraceHas("InitAndDisplay failed docPh:0x0, devPh:0x0, mode: 1"));
}

// ---- Apply --------------------------------------------------------------------------

TEST_F(FaxSheetTest, OkWritesTheChosenSettingsAsExactDeviceModeBytesAndReportsOk) {
    // The output is pre-filled with 0xEE, so the exact comparison proves the sheet wrote every
    // byte of LetterLandscapeFine, zeros included.
    UseLanguageLibrary("enus");
    std::u16string name = kQueue;
    std::vector<BYTE> in = StandardResolutionInput();
    std::vector<BYTE> out(kDevmodeBytes, 0xEE);
    RecordingHost host;
    auto header = Header(Open(), name, reinterpret_cast<DEVMODEW*>(out.data()),
                         DM_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER, kDevmodeBytes);
    header.pdmIn = reinterpret_cast<DEVMODEW*>(in.data());
    EXPECT_EQ(RunDocumentSheet(host, header, [&](HWND sheet) {
        EXPECT_EQ(TestUser::Selection(Item(sheet, IDC_FAX_RESOLUTION_LIST)), 0) << "the input's standard resolution";
        EXPECT_TRUE(user_.Choose(Item(sheet, IDC_FAX_PAPER_LIST), u"Letter(8.5x11 inch)"));
        EXPECT_TRUE(user_.Click(Item(sheet, IDC_FAX_LANDSCAPE)));
        EXPECT_TRUE(user_.Choose(Item(sheet, IDC_FAX_RESOLUTION_LIST), u"Fine"));
        user_.PressSheetButton(sheet, IDOK);
    }), 1);
    EXPECT_EQ(out, LetterLandscapeFine());
    EXPECT_EQ(host.results, std::vector<LPARAM>{CPSUI_OK});
}

TEST_F(FaxSheetTest, TheApplicationIsAnsweredOkOrCancelAsTheUserPressed) {
    UseLanguageLibrary("enus");
    // Cancel comes first, then OK. DocumentPropertiesW answers with the button's id, and the 0xEE
    // fill stays whole only when cancelled.
    for (const int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        std::vector<BYTE> out(kDevmodeBytes, 0xEE);
        const LONG answer = OpenDocumentSheet(
            [&](HWND sheet) {
                EXPECT_TRUE(user_.Choose(Item(sheet, IDC_FAX_PAPER_LIST), u"Letter(8.5x11 inch)"));
                user_.PressSheetButton(sheet, button);
            },
            reinterpret_cast<DEVMODEW*>(out.data()), nullptr, DM_PROMPT | DM_OUT_BUFFER);
        EXPECT_EQ(answer, button);
        EXPECT_EQ(out == std::vector<BYTE>(kDevmodeBytes, 0xEE), button == IDCANCEL)
            << "the output is written on OK only";
    }
}

TEST_F(FaxSheetTest, OkWritesNothingWhenTheOutputHasNoRoomOrAChoiceIsInvalid) {
    UseLanguageLibrary("enus");
    std::u16string name = kQueue;
    struct Case {
        const char* what;
        DWORD cbOut;
        bool resolutions;
        std::vector<LPARAM> results;
    };
    // One byte short of kDevmodeBytes still reports OK but writes nothing; an empty resolution
    // list writes nothing and sets no result.
    for (const Case& c : {Case{"output one byte short", kDevmodeBytes - 1, true, {CPSUI_OK}},
                          Case{"empty resolution list", kDevmodeBytes, false, {}}}) {
        SCOPED_TRACE(c.what);
        fax_test::PutFile(kConfigFile, Config(kHelpEntries, c.resolutions));
        // The output is as long as the caller says, with a guard behind it.
        std::vector<BYTE> out(kDevmodeBytes + 16, 0xEE);
        RecordingHost host;
        auto header = Header(Open(), name, reinterpret_cast<DEVMODEW*>(out.data()), DM_PROMPT | DM_OUT_BUFFER,
                             c.cbOut);
        // afterInit overwrites the whole buffer with 0xAB after INIT, so any byte other than 0xAB
        // afterwards would have been written when OK was pressed.
        RunDocumentSheet(
            host, header,
            [&](HWND sheet) {
                // Choosing Letter, index 1, gives OK a change to write.
                EXPECT_TRUE(user_.Choose(Item(sheet, IDC_FAX_PAPER_LIST), 1));
                user_.PressSheetButton(sheet, IDOK);
            },
            nullptr, [&] { std::fill(out.begin(), out.end(), 0xAB); });
        EXPECT_EQ(out, std::vector<BYTE>(kDevmodeBytes + 16, 0xAB));
        EXPECT_EQ(host.results, c.results);
    }
}

// ---- Help ---------------------------------------------------------------------------

TEST_F(FaxSheetTest, HelpOpensTheTopicOfTheControlFromAMapReadOncePerProcess) {
    // The help map is read from the configuration file the first time. After the file is changed
    // to map 5501 to 900, the second document sheet still shows 102, so the expected list repeats
    // the first sheet's topics.
    UseLanguageLibrary("enus");
    fax_test::PutFile(kConfigFile, Config(kHelpEntries));
    auto pressHelpEverywhere = [&](HWND sheet) {
        PressF1(Item(sheet, IDC_FAX_PAPER_LIST));      // its last record: 102
        PressF1(Item(sheet, IDC_FAX_RESOLUTION_LIST)); // no record: the first, 100
        // The sheet's Help button asks for the page's own topic.
        SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_HELP, 0);         // the page: 5001's 100
        // Lets the messages caused by the press be handled before the sheet closes.
        user_.PumpUntilIdle();
        user_.PressSheetButton(sheet, IDCANCEL);
    };
    OpenDocumentSheet(pressHelpEverywhere);
    OpenDeviceSheet([&](HWND sheet) {
        SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_HELP, 0); // 5002's 200
        user_.PumpUntilIdle();
        user_.PressSheetButton(sheet, IDCANCEL);
    });
    // Another sheet of the same process keeps the map it read.
    fax_test::PutFile(kConfigFile, Config(R"(<H ctrlID="5501" helpID="900"/>)"));
    OpenDocumentSheet(pressHelpEverywhere);
    // In order: the first document sheet's three topics, the device sheet's 200, then the second
    // document sheet's same three from the kept map.
    EXPECT_EQ(HelpTopicsShown(), (std::vector<std::u16string>{u"15 102", u"15 100", u"15 100", u"15 200", u"15 102",
                                                               u"15 100", u"15 100"}));
}

// With an empty HELP_ID_MAP, F1 shows no topic and both map failures are traced.
TEST_F(FaxSheetTest, WithoutHelpEntriesNoHelpIsShown) {
    UseLanguageLibrary("enus");
    fax_test::PutFile(kConfigFile, Config(""));
    OpenDocumentSheet([&](HWND sheet) {
        PressF1(Item(sheet, IDC_FAX_PAPER_LIST));
        user_.PressSheetButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(HelpTopicsShown().empty());
    EXPECT_TRUE(fax_test::TraceHas("GetCtrlIdsMap failed!"));
    EXPECT_TRUE(fax_test::TraceHas("HelpIdsMap is Empty!"));
}

// ---- Pictures -------------------------------------------------------------------------

TEST_F(FaxSheetTest, SheetPicturesOfTheFaxQueueShowEachSheetsOnePage) {
    UseLanguageLibrary("enus");
    auto folder = machine_.root() / "pictures";
    // Each kind must give exactly one picture file, with the error text shown if not, and the
    // picture must be larger than 400 by 250 pixels.
    for (auto kind : {zeruv_sheet::SheetKind::Document, zeruv_sheet::SheetKind::Device}) {
        std::string error;
        auto files = zeruv_sheet::WriteSheetPictures(kQueue, kind, folder, error);
        ASSERT_EQ(files.size(), 1u) << error;
        platform::Picture picture;
        ASSERT_TRUE(platform::LoadPicturePng(files[0], picture));
        EXPECT_GT(picture.width, 400) << "the page with its dialog in the sheet's frame";
        EXPECT_GT(picture.height, 250);
    }
}

// The sheet's picture opens on the queue's own settings, as an application
// opens it: the same page as a sheet given that device mode.
TEST_F(FaxSheetTest, SheetPictureShowsTheQueuesOwnSettings) {
    UseLanguageLibrary("enus");
    std::vector<BYTE> queueDefault = LetterLandscapeFine();
    // Level 8 sets the queue's global default device mode to Letter, landscape, fine.
    PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(queueDefault.data())};
    ASSERT_TRUE(SetPrinterW(Open(), 8, reinterpret_cast<LPBYTE>(&info), 0));
    auto folder = machine_.root() / "pictures";
    std::filesystem::create_directories(folder);
    // Opens the document sheet with the given input device mode, saves the sheet window as a PNG
    // and returns its pixels; the same file is overwritten on each call.
    auto picture = [&](std::vector<BYTE> in) {
        platform::Picture shown;
        std::vector<BYTE> out(kDevmodeBytes);
        OpenDocumentSheet(
            [&](HWND sheet) {
                EXPECT_TRUE(platform::SaveWindowPng(sheet, folder / "given.png"));
                user_.PressSheetButton(sheet, IDCANCEL);
            },
            reinterpret_cast<DEVMODEW*>(out.data()), reinterpret_cast<DEVMODEW*>(in.data()),
            DM_IN_BUFFER | DM_OUT_BUFFER | DM_PROMPT);
        EXPECT_TRUE(platform::LoadPicturePng(folder / "given.png", shown));
        return shown.pixels;
    };
    // The sheets given a device mode first: the pictures' own test user takes over from the fixture's.
    const auto queueSettings = picture(LetterLandscapeFine());
    const auto otherSettings = picture(StandardResolutionInput());
    std::string error;
    auto files = zeruv_sheet::WriteSheetPictures(kQueue, zeruv_sheet::SheetKind::Document, folder, error);
    ASSERT_EQ(files.size(), 1u) << error;
    platform::Picture written;
    ASSERT_TRUE(platform::LoadPicturePng(files[0], written));
    // The written picture matches, pixel for pixel, the sheet given the queue's own settings, and
    // differs from the one given standard A4 portrait.
    EXPECT_EQ(written.pixels, queueSettings);
    EXPECT_NE(written.pixels, otherSettings);
}
