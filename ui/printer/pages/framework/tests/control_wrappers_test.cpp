// The control wrappers over live controls: the number fields' typing and
// leaving rules, spins, radios and the texts of missing controls.
#include <gtest/gtest.h>

#include <type_traits>

#include "model/process_state.h"
#include "pages/framework/control_wrappers.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/resource_ids.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform_testing/temp_machine.h"

namespace {

// Control ids of the host's children; each number edit is paired with the up-down control after
// it.
constexpr int kCopies = 1019;
constexpr int kCopiesSpin = 1020;
constexpr int kWidth = 1025;
constexpr int kWidthSpin = 1026;
constexpr int kNegative = 1394;
constexpr int kToner = 1414;
constexpr int kRotate = 1415;

// A visible Static popup acts as the dialog; its children are real edit, up-down and checkbox
// controls, and the wrappers are attached to them by id.
class Wrappers : public testing::Test {
protected:
    void SetUp() override {
        dialog_ = CreateWindowExW(0, u"Static", u"Host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                  nullptr, nullptr);
        Child(u"Edit", kCopies, ES_AUTOHSCROLL);
        Child(UPDOWN_CLASSW, kCopiesSpin, 0);
        Child(u"Edit", kWidth, ES_AUTOHSCROLL);
        Child(UPDOWN_CLASSW, kWidthSpin, 0);
        for (int id : {kNegative, kToner, kRotate}) {
            Child(u"Button", id, BS_AUTOCHECKBOX);
        }
        // Copies: 1 to 999, three characters, no negatives.
        copies_.Attach(dialog_, kCopies);
        // The bounds sit just outside 1 and 999: the tests accept 999 while typing and raise 0 to
        // 1 on leaving.
        copies_.SetRange(Range(999.0001f, 0.9999f));
        copies_.SetMaxLength(3);
        // The text that a refused typing restores.
        copies_.SetLastAccepted(u"1");
        // A length in millimetres with one decimal.
        width_.Attach(dialog_, kWidth);
        // Range takes the maximum first: 216 down to 76.2.
        width_.SetRange(Range(216.0f, 76.2f));
        width_.SetDecimals(1);
        width_.SetMaxLength(5);
    }
    void TearDown() override {
        DestroyWindow(dialog_);
        ResetProcessStateForTests();
    }

    static NumberRange Range(float maximum, float minimum) {
        NumberRange r;
        r.maximum = maximum;
        r.minimum = minimum;
        return r;
    }
    void Child(LPCWSTR className, int id, DWORD style) {
        // Each child gets its own row from its id, e.g. 1019 sits at y 29.
        CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, 10 + id % 100, 80, 14,
                        dialog_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    HWND Item(int id) const { return GetDlgItem(dialog_, id); }
    // Writes the text straight into the control, without the wrappers, as the user's typing would.
    void Show(int id, std::u16string_view text) const {
        std::u16string copy(text);
        SetWindowTextW(Item(id), copy.c_str());
    }
    // Reads the control's text through TestUser.
    static std::u16string Text(HWND window) { return platform::TestUser::Text(window); }

    platform_testing::TempMachine machine_;
    HWND dialog_ = nullptr;
    CIntEdit copies_;
    CFloatEdit width_;
};

TEST_F(Wrappers, CopiesWhileTyping) {
    struct Case {
        const char16_t* typed;
        int result;
        const char16_t* shown;        // what the field shows afterwards
        const char16_t* lastAccepted; // what it keeps as accepted
    };
    // While typing, "0" is kept even though it is below the range. "1000" breaks the length limit
    // of 3, so the field returns to "25", the last accepted text.
    const Case cases[] = {
        {u"0", 1, u"0", u"0"},          // 0 is accepted while typing
        {u"25", 1, u"25", u"25"},
        {u"1000", -1, u"25", u"25"},    // longer than three characters: the last accepted text returns
        {u"-5", -1, u"25", u"25"},      // no negatives
        {u"7x", -1, u"25", u"25"},
    };
    // The cases run in order, so each refused case falls back to the text accepted before it.
    for (const Case& c : cases) {
        Show(kCopies, c.typed);
        EXPECT_EQ(copies_.CheckIntTyping(), c.result);
        EXPECT_EQ(Text(Item(kCopies)), c.shown);
        EXPECT_EQ(copies_.LastAccepted(), c.lastAccepted);
    }
}

TEST_F(Wrappers, CopiesWhenLeavingTheField) {
    struct Case {
        const char16_t* text;
        int result;
        const char16_t* shown;
    };
    // Leaving the field clamps "0" up to the minimum 1. "-5" is refused and left as typed. Blank
    // input shows "1".
    const Case cases[] = {
        {u"12", 1, u"12"},
        {u"0", 1, u"1"},     // below the range: the minimum
        {u"-5", -1, u"-5"},  // refused, the focus stays
        {u"   ", 1, u"1"},   // nothing but spaces: the last accepted text
    };
    for (const Case& c : cases) {
        Show(kCopies, c.text);
        EXPECT_EQ(copies_.Validate(), c.result) << platform::ToUtf8(c.text);
        EXPECT_EQ(Text(Item(kCopies)), c.shown);
    }
    Show(kCopies, u"-5");
    // A refused value keeps the focus in the field.
    copies_.Validate();
    EXPECT_EQ(GetFocus(), Item(kCopies));
}

TEST_F(Wrappers, DecimalsAndTheDecimalComma) {
    // Two decimals where one is allowed: refused, and the text is not undone.
    Show(kWidth, u"12.34");
    EXPECT_EQ(width_.Validate(), -1); // too many decimals: refused without undo
    EXPECT_EQ(Text(Item(kWidth)), u"12.34");

    // 300 exceeds 216, so it is replaced by the maximum written with the one decimal set.
    Show(kWidth, u"300");
    EXPECT_EQ(width_.Validate(), 1); // out of range: the nearer limit
    EXPECT_EQ(Text(Item(kWidth)), u"216.0");

    float value = 0;
    // With the point as separator, the comma form fails both parsing and the typing check.
    Show(kWidth, u"12,3");
    EXPECT_EQ(width_.GetFloat(value), -1);
    EXPECT_EQ(width_.CheckFloatTyping(), -1);

    // Now the comma is accepted, SetFloat writes it back, and a point is refused, restoring the
    // accepted "12,3".
    SetDecimalComma();
    Show(kWidth, u"12,3");
    EXPECT_EQ(width_.CheckFloatTyping(), 1);
    EXPECT_EQ(width_.LastAccepted(), u"12,3");
    ASSERT_EQ(width_.GetFloat(value), 1);
    EXPECT_NEAR(value, 12.3f, 1e-4);
    width_.SetFloat(value);
    EXPECT_EQ(Text(Item(kWidth)), u"12,3");
    Show(kWidth, u"12.3");
    EXPECT_EQ(width_.CheckFloatTyping(), -1); // a point where the language writes a comma
    EXPECT_EQ(Text(Item(kWidth)), u"12,3");
}

// A spin that does not know how to step cannot be made.
static_assert(std::is_abstract_v<CSpinCtl>);

TEST_F(Wrappers, SpinsStepOnlyValidNumbersWithinTheRange) {
    CIntSpin copiesSpin;
    copiesSpin.Attach(dialog_, kCopiesSpin);
    copiesSpin.BindEdit(&copies_);
    CFloatSpin widthSpin;
    widthSpin.Attach(dialog_, kWidthSpin);
    widthSpin.BindEdit(&width_);
    // The step follows the one decimal set in SetUp.
    EXPECT_NEAR(widthSpin.StepSize(), 0.1f, 1e-6);

    // Text that is not a number blocks the step and stays as typed; 998 steps to 999, and a
    // further step would pass the maximum.
    Show(kCopies, u"abc");
    EXPECT_FALSE(copiesSpin.Step(true));
    EXPECT_EQ(Text(Item(kCopies)), u"abc");
    Show(kCopies, u"998");
    EXPECT_TRUE(copiesSpin.Step(true));
    EXPECT_EQ(Text(Item(kCopies)), u"999");
    EXPECT_FALSE(copiesSpin.Step(true)); // would leave the range
    EXPECT_EQ(Text(Item(kCopies)), u"999");

    // Stepping down goes by 0.1: 100.0 becomes 99.9.
    Show(kWidth, u"100.0");
    EXPECT_TRUE(widthSpin.Step(false));
    EXPECT_EQ(Text(Item(kWidth)), u"99.9");
    Show(kWidth, u"abc");
    EXPECT_FALSE(widthSpin.Step(true));
}

TEST_F(Wrappers, RadiosAndTheirDependents) {
    CRadioCtl toner;
    CRadioCtl negative;
    CCtlWnd rotate;
    toner.Attach(dialog_, kToner);
    negative.Attach(dialog_, kNegative);
    rotate.Attach(dialog_, kRotate);
    // The null dependent is accepted and ignored.
    toner.AddDependent(&rotate);
    toner.AddDependent(nullptr);

    toner.SetCheck(TRUE);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kToner), BST_CHECKED);
    // Another radio's id: the dependents are disabled, the check stays.
    EXPECT_FALSE(toner.Select(kNegative));
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kToner), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(Item(kRotate)));
    // Selecting its own id enables the dependents again.
    EXPECT_TRUE(toner.Select(kToner));
    EXPECT_TRUE(IsWindowEnabled(Item(kRotate)));

    // A group attached to the toner control drives both radios: Select checks the named one and
    // unchecks the other, and Enable reaches every member.
    CRadioGroup group;
    group.Attach(dialog_, kToner);
    group.AddDependent(&toner);
    group.AddDependent(&negative);
    group.Select(kNegative);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kToner), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kNegative), BST_CHECKED);
    group.Enable(FALSE);
    EXPECT_FALSE(IsWindowEnabled(Item(kNegative)));
    EXPECT_TRUE(IsWindowEnabled(Item(kToner)) == FALSE);
}

TEST_F(Wrappers, AMissingControlIsTolerated) {
    CIntEdit missing;
    // Attach returns null for an id the dialog lacks; later calls do nothing, and the reading
    // calls answer -1.
    EXPECT_EQ(missing.Attach(dialog_, 4242), nullptr);
    missing.Enable(FALSE);
    missing.SetInt(5);
    EXPECT_EQ(missing.CheckIntTyping(), -1);
    std::u16string text;
    CCtlWnd combo;
    combo.Attach(dialog_, 4243);
    EXPECT_EQ(combo.GetSelectedText(text), -1);
    EXPECT_EQ(combo.FindItemByData(3), -1);
}

} // namespace
