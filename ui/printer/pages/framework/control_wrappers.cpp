/*
 * Wraps dialog controls by id: a base that finds its window and runs combo box queries, edits that
 * check typed text as it changes and again on validation, spins that step a bound number edit, and
 * groups that enable or check sets of controls together. Number edits keep their range, decimals,
 * maximum length and the last text accepted while typing; both the live checks and Validate
 * restore or clamp the field from these. The text rules themselves come from page_text, and every
 * message send is skipped or answered harmlessly when the control's window is null.
 */
#include "pages/framework/control_wrappers.h"

#include <algorithm>
#include <cmath>

#include "model/process_state.h"
#include "model/res_string.h"
#include "pages/framework/field_text.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/window.h"

using namespace page_text;

namespace {

constexpr int kComboFillId = 1046;

// float32 comparisons, as the limits are kept.
bool InRange(double value, const NumberRange& range) {
    // The value is narrowed to float before comparing, so it is tested exactly as the float limits
    // would hold it; 16777217, for instance, becomes 16777216.
    float v = static_cast<float>(value);
    return v >= range.minimum && v <= range.maximum;
}

} // namespace

// ---- CCtlWnd -----------------------------------------------------------------------

HWND CCtlWnd::Attach(HWND dialog, int id) {
    id_ = id;
    dialog_ = dialog;
    // GetDlgItem gives null for an id the dialog lacks; the wrapper then keeps a null window and
    // later calls do nothing.
    window_ = GetDlgItem(dialog, id);
    return window_;
}

void CCtlWnd::Enable(BOOL on) {
    if (window_ != nullptr) {
        EnableWindow(window_, on);
    }
}

// A linear scan over every item; the first item with equal data wins, so duplicate data always
// resolves to the lowest index.
int CCtlWnd::FindItemByData(LPARAM data) const {
    if (window_ == nullptr) {
        return -1;
    }
    int count = static_cast<int>(SendMessageW(window_, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (SendMessageW(window_, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
            return i;
        }
    }
    return -1;
}

int CCtlWnd::GetSelectedText(std::u16string& out) const {
    if (window_ == nullptr) {
        return -1;
    }
    LRESULT selected = SendMessageW(window_, CB_GETCURSEL, 0, 0);
    if (selected < 0) {
        return -1;
    }
    LRESULT length = SendMessageW(window_, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
    if (length < 0) {
        return -1;
    }
    // One extra character makes room for the terminator CB_GETLBTEXT writes; the string is then
    // cut to the count the message reports, and a failed read leaves it empty.
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    LRESULT got = SendMessageW(window_, CB_GETLBTEXT, static_cast<WPARAM>(selected),
                               reinterpret_cast<LPARAM>(text.data()));
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    out = text;
    return static_cast<int>(out.size());
}

void CCtlWnd::FitDroppedWidth() const {
    if (window_ == nullptr) {
        return;
    }
    HDC dc = GetDC(window_);
    if (dc == nullptr) {
        return;
    }
    // The combo's own font is selected so the measured widths match what the list draws; the
    // previous font is put back before the DC is released.
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(window_, WM_GETFONT, 0, 0));
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    int widest = 0;
    int count = static_cast<int>(SendMessageW(window_, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        LRESULT length = SendMessageW(window_, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length <= 0) {
            continue;
        }
        std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
        SendMessageW(window_, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        SIZE size{};
        if (GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(length), &size)) {
            widest = std::max(widest, static_cast<int>(size.cx));
        }
    }
    if (old != nullptr) {
        SelectObject(dc, old);
    }
    ReleaseDC(window_, dc);
    // An empty list, or one whose texts all fail to read, still gets a width of 10.
    SendMessageW(window_, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest + 10), 0);
}

// ---- Edits -------------------------------------------------------------------------

int CEditCtl::GetText(std::u16string& out) const {
    // The buffer holds 260 characters and a terminator, so longer text is cut at 260.
    WCHAR buffer[kControlTextChars + 1] = {};
    int n = window_ != nullptr ? GetWindowTextW(window_, buffer, kControlTextChars + 1) : 0;
    out.assign(buffer, static_cast<std::size_t>(std::max(n, 0)));
    return static_cast<int>(out.size());
}

void CEditCtl::SetText(LPCWSTR text) const {
    if (text != nullptr && window_ != nullptr) {
        SetWindowTextW(window_, text);
    }
}

int CTextEdit::GetText(std::u16string& out) const {
    CEditCtl::GetText(out);
    out = Trim(out);
    return static_cast<int>(out.size());
}

int CTextEdit::Validate() {
    std::u16string text;
    int length = GetText(text);
    // Both bounds are checked on the trimmed text, so with a maximum of 0 every text is refused,
    // and text that is only spaces counts as empty.
    if (length > 0 && length <= maxLength_) {
        return 1;
    }
    SetFocus(window_);
    return -1;
}

std::u16string CNumberEdit::ReadText() const {
    WCHAR buffer[kControlTextChars + 1] = {};
    int n = window_ != nullptr ? GetWindowTextW(window_, buffer, kControlTextChars + 1) : 0;
    return std::u16string(buffer, static_cast<std::size_t>(std::max(n, 0)));
}

void CNumberEdit::Show(std::u16string_view text) const {
    if (window_ != nullptr) {
        std::u16string copy(text);
        SetWindowTextW(window_, copy.c_str());
    }
}

void CNumberEdit::FocusAndSelectAll() const {
    SetFocus(window_);
    if (window_ != nullptr) {
        SendMessageW(window_, EM_SETSEL, 0, -1);
    }
}

void CNumberEdit::SetInt(int value) const { Show(platform::Format(u"%d", value)); }

int CNumberEdit::GetInt(std::u16string_view text, int& out) const {
    std::u16string trimmed = Trim(text);
    // Inner spaces, anything but digits with an optional '-' when negatives are allowed, and more
    // digits after a point than the field's decimals are all refused.
    if (HasSpace(trimmed) || !IsIntegerText(trimmed, negatives_) || DigitsAfterSeparator(trimmed) > decimals_) {
        return -1;
    }
    out = ParseInt(trimmed);
    return 1;
}

void CNumberEdit::SetFloat(double value) const {
    std::u16string text = FixedText(value, decimals_);
    // With decimals 2, the value 2.5 shows as "2.50", or "2,50" when the language writes a decimal
    // comma.
    Show(IsDecimalComma() ? PointToComma(text) : text);
}

int CNumberEdit::GetFloat(float& out) const {
    std::u16string text = Trim(ReadText());
    if (!HasSpace(text)) {
        if (IsDecimalComma()) {
            text = CommaToPoint(text);
        }
        if (IsDecimalText(text) && DigitsAfterSeparator(text) <= decimals_) {
            // The value is nudged up by 0.00001 before narrowing, so "2.5" yields about 2.50001.
            out = static_cast<float>(ParseDecimal(text) + 0.00001);
            return 1;
        }
    }
    SetFocus(window_);
    return -1;
}

bool CNumberEdit::ReadTyped(std::u16string& typed) const {
    typed = ReadText();
    if (typed.empty()) {
        return false;
    }
    // Text beyond the maximum length is taken back: an undo when nothing was accepted yet,
    // otherwise the last accepted text is shown again.
    if (static_cast<int>(typed.size()) > maxLength_) {
        SetFocus(window_);
        if (lastAccepted_.empty()) {
            SendMessageW(window_, EM_UNDO, 0, 0);
        } else {
            Show(lastAccepted_);
        }
        return false;
    }
    typed = Trim(typed);
    return !typed.empty();
}

int CNumberEdit::CheckIntTyping() {
    std::u16string typed;
    if (!ReadTyped(typed)) {
        return -1;
    }
    if (!IsIntegerText(typed, negatives_)) {
        // A lone "-" passes without becoming the last accepted text, so a later refusal returns to
        // the text before it.
        if (negatives_ && typed == u"-") {
            return 1; // the start of a negative number
        }
        Show(lastAccepted_);
        FocusAndSelectAll();
        return -1;
    }
    int value = ParseInt(typed);
    // Zero is accepted whatever the range, and only an accepted value becomes the text that
    // refusals restore.
    if (value == 0 || InRange(value, range_)) {
        lastAccepted_ = typed;
        return 1;
    }
    std::u16string maximumText = platform::Format(u"%d", static_cast<int>(range_.maximum + 0.0001));
    // With a range of 10 to 300, typing "5" passes because it is shorter than "300" and more
    // digits may follow; "400" has as many digits and is clamped to 300 below.
    if (range_.minimum > 0 && typed.size() < maximumText.size()) {
        return 1; // still typing towards a number in range
    }
    if (static_cast<float>(value) >= range_.maximum) {
        SetInt(static_cast<int>(range_.maximum));
    } else {
        // The nudge adds 0.00001 away from zero before the cast truncates toward zero.
        float nudge = range_.minimum >= 0 ? 0.00001f : -0.00001f;
        SetInt(static_cast<int>(range_.minimum + nudge));
    }
    // What the field shows now is what it accepted.
    lastAccepted_ = ReadText();
    return 1;
}

int CNumberEdit::CheckFloatTyping() {
    std::u16string typed;
    if (!ReadTyped(typed)) {
        return -1;
    }
    bool comma = IsDecimalComma();
    bool refused = HasSpace(typed);
    if (comma && typed.find(u'.') != std::u16string::npos) {
        refused = true; // a point where the language writes a comma
    }
    std::u16string plain = comma ? CommaToPoint(typed) : typed;
    if (!IsDecimalText(plain) || DigitsAfterSeparator(plain) > decimals_) {
        refused = true;
    }
    if (refused) {
        Show(lastAccepted_);
        FocusAndSelectAll();
        return -1;
    }
    // Kept in the language's own form; with a decimal comma this is the typed text unchanged.
    lastAccepted_ = comma ? PointToComma(plain) : plain;
    return 1;
}

int CIntEdit::Validate() {
    std::u16string text = ReadText();
    // Empty or over-long text is refused with the focus left in the field and the last edit
    // undone.
    if (text.empty() || static_cast<int>(text.size()) > maxLength_) {
        SetFocus(window_);
        if (window_ != nullptr) {
            SendMessageW(window_, EM_UNDO, 0, 0);
        }
        return -1;
    }
    text = Trim(text);
    // Text of spaces alone passes and is replaced by the last accepted text.
    if (text.empty()) {
        Show(lastAccepted_);
        return 1;
    }
    if (!IsIntegerText(text, negatives_)) {
        SetFocus(window_);
        return -1;
    }
    int value = ParseInt(text);
    if (InRange(value, range_)) {
        return 1;
    }
    // Out-of-range values are clamped to the nearer limit and still accepted, so Validate returns
    // 1 after changing the field.
    if (static_cast<float>(value) < range_.minimum) {
        SetInt(static_cast<int>(range_.minimum + 0.0001f));
    } else {
        SetInt(static_cast<int>(range_.maximum));
    }
    return 1;
}

int CFloatEdit::Validate() {
    std::u16string text = ReadText();
    // An empty field is undone and accepted without taking the focus.
    if (text.empty()) {
        if (window_ != nullptr) {
            SendMessageW(window_, EM_UNDO, 0, 0);
        }
        return 1;
    }
    text = Trim(text);
    if (IsDecimalComma()) {
        text = CommaToPoint(text);
    }
    if (HasSpace(text) || !IsDecimalText(text)) {
        SetFocus(window_);
        if (window_ != nullptr) {
            SendMessageW(window_, EM_UNDO, 0, 0);
        }
        return -1;
    }
    // Too many decimals keeps the typed text and the focus but does no undo, unlike the refusals
    // above.
    if (DigitsAfterSeparator(text) > decimals_) {
        SetFocus(window_);
        return -1;
    }
    double value = ParseDecimal(text);
    if (!InRange(value, range_)) {
        // An out-of-range value is replaced by the nearer limit, written with the field's
        // decimals.
        SetFloat(static_cast<float>(value) >= range_.maximum ? range_.maximum : range_.minimum);
    }
    return 1;
}

// ---- Spins -------------------------------------------------------------------------

HWND CSpinCtl::Attach(HWND dialog, int id) {
    CCtlWnd::Attach(dialog, id);
    if (window_ != nullptr) {
        // A single acceleration entry with an increment of 1 is installed on the up-down control.
        UDACCEL accel{200, 1};
        SendMessageW(window_, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
    }
    return window_;
}

void CFloatSpin::BindEdit(CNumberEdit* edit) {
    edit_ = edit;
    step_ = 1.0f;
    if (edit != nullptr) {
        // The step is ten to the minus decimals, 0.01 for two decimals; decimals set on the edit
        // after binding do not change it.
        for (int i = 0; i < edit->Decimals(); ++i) {
            step_ *= 0.1f;
        }
    }
}

bool CFloatSpin::Step(bool up) {
    float value = 0;
    // GetFloat leaves the focus in the edit when its text is refused, and the spin then changes
    // nothing.
    if (edit_ == nullptr || edit_->GetFloat(value) != 1) {
        return false;
    }
    float next = up ? value + step_ : value - step_;
    // A step that would leave the range is refused rather than clamped, so the value stays where
    // it was.
    if (next < edit_->Range().minimum || next > edit_->Range().maximum) {
        return false;
    }
    edit_->SetFloat(next);
    if (edit_->Window() != nullptr) {
        SendMessageW(edit_->Window(), EM_SETSEL, 999, -1);
    }
    return true;
}

void CIntSpin::BindEdit(CNumberEdit* edit) {
    edit_ = edit;
    step_ = 1;
}

bool CIntSpin::Step(bool up) {
    if (edit_ == nullptr || edit_->Window() == nullptr) {
        return false;
    }
    WCHAR buffer[kControlTextChars + 1] = {};
    GetWindowTextW(edit_->Window(), buffer, kControlTextChars + 1);
    int value = 0;
    if (edit_->GetInt(buffer, value) != 1) {
        return false;
    }
    // Computed in long long so that stepping from INT_MAX or INT_MIN cannot overflow before the
    // range test.
    long long next = up ? static_cast<long long>(value) + step_ : static_cast<long long>(value) - step_;
    if (static_cast<float>(next) < edit_->Range().minimum || static_cast<float>(next) > edit_->Range().maximum) {
        return false;
    }
    edit_->SetInt(static_cast<int>(next));
    SendMessageW(edit_->Window(), EM_SETSEL, 999, -1);
    return true;
}

// ---- Groups and radios -------------------------------------------------------------

void CCtlGroup::Enable(BOOL on) {
    for (CCtlWnd* control : dependents_) {
        control->Enable(on);
    }
}

void CCtlGroup::AddDependent(CCtlWnd* control) {
    if (control != nullptr) {
        dependents_.push_back(control);
    }
}

void CRadioCtl::Enable(BOOL on) {
    for (CCtlWnd* control : dependents_) {
        control->Enable(on);
    }
    // Dependents are switched first, then the button itself.
    CCtlWnd::Enable(on);
}

void CRadioCtl::AddDependent(CCtlWnd* control) {
    if (control != nullptr) {
        dependents_.push_back(control);
    }
}

void CRadioCtl::SetCheck(BOOL on) {
    BOOL checked = IsDlgButtonChecked(dialog_, id_) == BST_CHECKED;
    // A check that already matches returns early, so the dependents are then left as they are.
    if ((checked != FALSE) == (on != FALSE)) {
        return;
    }
    CheckDlgButton(dialog_, id_, on ? BST_CHECKED : BST_UNCHECKED);
    for (CCtlWnd* control : dependents_) {
        control->Enable(on);
    }
}

bool CRadioCtl::Select(int id) {
    bool matched = id == id_;
    if (matched) {
        SetCheck(TRUE);
    }
    // The dependents follow the match on every call, even when the button keeps a check it already
    // had.
    for (CCtlWnd* control : dependents_) {
        control->Enable(matched);
    }
    return matched;
}

void CRadioGroup::Select(int id) {
    for (CCtlWnd* member : dependents_) {
        // Radio wrappers are checked through SetCheck so their own dependents follow; any other
        // member is checked directly.
        if (auto* radio = dynamic_cast<CRadioCtl*>(member)) {
            radio->SetCheck(radio->Id() == id);
        } else {
            CheckDlgButton(member->Dialog(), member->Id(), member->Id() == id ? BST_CHECKED : BST_UNCHECKED);
        }
    }
}

void FillComboFromIds(HWND dialog, HINSTANCE library, std::span<const ComboIdRow> rows) {
    HWND combo = GetDlgItem(dialog, kComboFillId);
    if (combo == nullptr) {
        return;
    }
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    // Each row is inserted at its own position, and its item data is set at the index the combo
    // returns; a failed insert gets no data.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::u16string text = LoadResText(library, static_cast<UINT>(rows[i].stringId), kControlTextChars);
        LRESULT index = SendMessageW(combo, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(text.c_str()));
        if (index >= 0) {
            SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), rows[i].itemData);
        }
    }
    // The first row is selected after every refill.
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
}
