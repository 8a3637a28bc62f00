// The commit of the sheet's settings and the change tracker's answers as
// the sheet sees them: PSM_CHANGED and PSM_UNCHANGED.
#include <gtest/gtest.h>

#include <vector>

#include "devmode/devmode_layout.h"
#include "model/process_state.h"
#include "pages/framework/apply_devmode.h"
#include "pages/basic/basic_page.h"
#include "platform/property_sheets.h"
#include "plugin/ui_context.h"
#include "plugin_fixture.h"

namespace {

using namespace devmode;

// Each PSM_CHANGED or PSM_UNCHANGED that the sheet window receives, with its wParam (the page
// window); cleared in SetUp.
std::vector<std::pair<UINT, WPARAM>> gSheetMessages;

// The sheet window's procedure records the two Apply messages and answers 0, and passes everything
// else to DefWindowProcW.
LRESULT SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == PSM_CHANGED || message == PSM_UNCHANGED) {
        gSheetMessages.emplace_back(message, wParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A page as the tests drive it: the Basic page with the change tracker's
// report in reach.
struct ProbePage : BasicPage {
    using PrintPage::ReportSettingsChanged;
};

struct SetResultCall {
    LPARAM target;
    LPARAM result;
};
// Each CPSFUNC_SET_RESULT call seen by RecordingHost, with its target and result.
std::vector<SetResultCall> gSetResults;

// Host callback given to the context; it notes SET_RESULT calls and answers 1 to every function.
LONG_PTR RecordingHost(HANDLE, UINT function, LPARAM lParam1, LPARAM lParam2) {
    if (function == CPSFUNC_SET_RESULT) {
        gSetResults.push_back({lParam1, lParam2});
    }
    return 1;
}

class ApplyDevmodeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m.ok()) << m.installError();
        // The context comes from the freshly opened printer of the test machine and is owned by
        // UiContextPtr.
        context.reset(CreateUiContext(m.Open(), nullptr));
        ASSERT_TRUE(context);
        WNDCLASSEXW sheetClass{};
        sheetClass.cbSize = sizeof sheetClass;
        sheetClass.lpfnWndProc = SheetProc;
        sheetClass.lpszClassName = u"ProbeSheet";
        RegisterClassExW(&sheetClass);
        WNDCLASSEXW pageClass{};
        pageClass.cbSize = sizeof pageClass;
        pageClass.lpfnWndProc = DefWindowProcW;
        pageClass.cbWndExtra = 24; // a dialog's result and user slots
        pageClass.lpszClassName = u"ProbePage";
        RegisterClassExW(&pageClass);
        sheet = CreateWindowExW(0, u"ProbeSheet", u"Sheet", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                                nullptr);
        // The page is a child of the sheet, so PrintPage::Sheet, through GetParent, finds the
        // recording sheet.
        page = CreateWindowExW(0, u"ProbePage", u"", WS_CHILD, 0, 0, 200, 100, sheet, nullptr, nullptr, nullptr);
        // These are cleared after the windows exist, so only the test's own actions are counted.
        gSheetMessages.clear();
        gSetResults.clear();
    }
    void TearDown() override {
        // Frees the slot objects that DialogProc created, so each test starts with new page state.
        FreePageStates();
        DestroyWindow(sheet);
        UnregisterClassW(u"ProbeSheet", nullptr);
        UnregisterClassW(u"ProbePage", nullptr);
        ResetProcessStateForTests();
    }

    PrintPropsMachine m;
    UiContextPtr context;
    HWND sheet = nullptr;
    HWND page = nullptr;
};

// The commit moves the public duplex value 5 into the private Duplex field and writes 1 in its
// place. ApplyDevmode answers 1 with a context and 0 without one.
TEST_F(ApplyDevmodeTest, ManualDuplexIsCommittedAsSimplexWithThePrivateDuplex) {
    Set(context->settings.publicPart, pub::dmDuplex, static_cast<std::int16_t>(5));
    EXPECT_EQ(ApplyDevmode(nullptr, context.get()), 1);
    EXPECT_EQ(Get(context->settings.publicPart, pub::dmDuplex), 1);
    EXPECT_EQ(Get(context->settings.privatePart, priv::Duplex), 5);
    EXPECT_EQ(context->changed, 1u);
    // Without a page nobody is told.
    EXPECT_TRUE(gSheetMessages.empty());
    EXPECT_EQ(ApplyDevmode(nullptr, nullptr), 0);
}

TEST_F(ApplyDevmodeTest, APageCommitAnswersAndClearsApply) {
    // Preset to 77 so the test shows that the commit itself overwrites DWLP_MSGRESULT with
    // PSNRET_NOERROR.
    SetWindowLongPtrW(page, DWLP_MSGRESULT, 77);
    ApplyDevmode(page, context.get());
    EXPECT_EQ(GetWindowLongPtrW(page, DWLP_MSGRESULT), PSNRET_NOERROR);
    ASSERT_EQ(gSheetMessages.size(), 1u);
    EXPECT_EQ(gSheetMessages[0].first, static_cast<UINT>(PSM_UNCHANGED));
    EXPECT_EQ(gSheetMessages[0].second, reinterpret_cast<WPARAM>(page));
}

TEST_F(ApplyDevmodeTest, TheDocumentSheetHandsOnItsResultAndTheCallersCopy) {
    // 0xCC fill makes it visible that the commit wrote the public part and, after kPublicSize
    // bytes, the private signature.
    std::vector<BYTE> out(kDevmodeSize, 0xCC);
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.pdmOut = reinterpret_cast<DEVMODEW*>(out.data());
    header.cbOut = static_cast<DWORD>(out.size());
    header.fMode = DM_PROMPT | DM_COPY;
    context->documentHeader = &header;
    context->pfnComPropSheet = RecordingHost;
    context->hComPropSheet = reinterpret_cast<HANDLE>(0x5E);
    Set(context->settings.publicPart, pub::dmCopies, static_cast<std::int16_t>(7));

    // With DM_COPY and no device sheet, copies 7 reaches the caller's buffer and the host gets a
    // single CPSUI_OK.
    ApplyDevmode(nullptr, context.get());
    EXPECT_EQ(Get(out, pub::dmCopies), 7);
    EXPECT_EQ(Get(ConstBytes(out).subspan(kPublicSize), priv::Signature), kPrivSignature);
    ASSERT_EQ(gSetResults.size(), 1u);
    EXPECT_EQ(gSetResults[0].result, CPSUI_OK);

    // The device sheet copies nothing out and hands on nothing.
    context->deviceSheet = 1;
    Set(context->settings.publicPart, pub::dmCopies, static_cast<std::int16_t>(9));
    // Copies 9 never reaches `out`, which still holds 7, and no second result is set.
    ApplyDevmode(nullptr, context.get());
    EXPECT_EQ(Get(out, pub::dmCopies), 7);
    EXPECT_EQ(gSetResults.size(), 1u);
}

TEST_F(ApplyDevmodeTest, TheChangeTrackerLightsAndClearsApply) {
    // Going through DialogProc makes lParam the context itself and creates the ProbePage in the
    // Basic slot.
    PrintPage::DialogProc<ProbePage, PageSlot::Basic>(page, WM_INITDIALOG, 0,
                                                     reinterpret_cast<LPARAM>(context.get()));
    auto* probe = static_cast<ProbePage*>(FindPageState(PageSlot::Basic));
    ASSERT_NE(probe, nullptr);
    ASSERT_NE(SheetChangeWatch(), nullptr);
    EXPECT_EQ(GetWindowLongPtrW(page, DWLP_USER), reinterpret_cast<LONG_PTR>(context.get()));

    // The opened page watches as its owner; with no owner the next question snapshots.
    SheetChangeWatch()->ownerPage = kNoPage;
    // With no owner, ReportSettingsChanged skips the tracker check; answer 0 sends nothing to the
    // sheet.
    EXPECT_EQ(probe->ReportSettingsChanged(kBasicPage), 0); // the snapshot is taken
    EXPECT_TRUE(gSheetMessages.empty());
    SheetChangeWatch()->ownerPage = kBasicPage;

    struct Step {
        std::int16_t copies;
        PageNumber asking;
        int answer;
        UINT message;
    };
    // Copies 2 differs from the snapshot: the owner Basic gets 4 and other pages get 1. Copies
    // back to 1 matches it: Basic gets 8 and Paper gets 2.
    const Step steps[] = {
        {2, kBasicPage, 4, PSM_CHANGED},
        {2, kLayoutPage, 1, PSM_CHANGED},
        {1, kBasicPage, 8, PSM_UNCHANGED}, // back to the snapshot
        {1, kPaperPage, 2, PSM_UNCHANGED},
    };
    for (const Step& s : steps) {
        gSheetMessages.clear();
        // Reset on each step, so only the PSM_CHANGED steps show SendChanged raising it back to 1.
        context->changed = 0;
        Set(context->settings.publicPart, pub::dmCopies, s.copies);
        EXPECT_EQ(probe->ReportSettingsChanged(s.asking), s.answer);
        ASSERT_EQ(gSheetMessages.size(), 1u);
        EXPECT_EQ(gSheetMessages[0].first, s.message);
        EXPECT_EQ(context->changed, s.message == PSM_CHANGED ? 1u : 0u);
    }

    // A commit after a change makes the settings untitled and snapshots them.
    Set(context->settings.publicPart, pub::dmCopies, static_cast<std::int16_t>(3));
    // After the commit the favourite name becomes Untitled and a new snapshot is taken, so copies
    // 3 now reads as unchanged (8) for Basic.
    context->snapshotPage = kBasicPage;
    ApplyDevmode(page, context.get());
    std::u16string favourite(Get(context->settings.privatePart, priv::FavoriteName));
    EXPECT_EQ(favourite, u"Untitled");
    EXPECT_EQ(probe->ReportSettingsChanged(kBasicPage), 8);
}

TEST_F(ApplyDevmodeTest, WithoutPermissionAShownPageHasItsControlsDisabled) {
    // A visible child button on the page, which the permission check disables.
    HWND box = CreateWindowExW(0, u"Button", u"Collate", WS_CHILD | WS_VISIBLE, 0, 0, 80, 14, page,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(1008)), nullptr, nullptr);
    PrintPage::DialogProc<ProbePage, PageSlot::Basic>(page, WM_INITDIALOG, 0,
                                                     reinterpret_cast<LPARAM>(context.get()));
    PSHNOTIFY shown{};
    shown.hdr = {sheet, 0, PSN_SETACTIVE};
    // With permission, activation leaves the button enabled; once noPermission is set, the next
    // PSN_SETACTIVE disables it.
    PrintPage::DialogProc<ProbePage, PageSlot::Basic>(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&shown));
    EXPECT_TRUE(IsWindowEnabled(box));
    context->noPermission = 1;
    PrintPage::DialogProc<ProbePage, PageSlot::Basic>(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&shown));
    EXPECT_FALSE(IsWindowEnabled(box));
}

} // namespace
