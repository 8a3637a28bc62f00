/*
 * Runs the custom paper dialog: a name combo of stored papers, width and length fields with spin
 * buttons, a millimetre/inch choice, and Save, Delete and Defaults buttons. session_ holds the
 * working size, the unit and the stored papers. The handlers pass user input to it and then redraw
 * from it through ShowWorking (unit controls, then field limits, then sizes) and FillNames
 * followed by SelectWorkingEntry. OnInitDialog must open the session before controls are attached;
 * if that fails, opened_ stays false and only Cancel is handled. OK saves a pending named size
 * first and will not close while a size has no name.
 */
#include "pages/paper/custom_paper_dialog.h"

#include "model/locale_helpers.h"
#include "model/paper_table.h"
#include "model/process_state.h"
#include "model/public_values.h"
#include "model/res_string.h"
#include "pages/framework/field_text.h"
#include "pages/framework/page_dialog.h"
#include "pages/framework/page_help.h"
#include "pages/framework/page_messages.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/records.h"
#include "plugin/ui_context.h"
#include "resources/printprops_ids.h"

namespace {

// kFieldChars and kEditLimit cap the size edits; kNameLimit caps what the name combo accepts;
// kNameReadChars caps how much of a name is read back.
constexpr int kTextChars = 260;
constexpr int kFieldChars = 5;
constexpr int kEditLimit = 6;
constexpr int kNameLimit = 16;
constexpr int kNameReadChars = 255;
constexpr DWORD kHelpButtonTopic = 5100;

struct ItemText {
    int id;
    UINT stringId;
};
// Control captions loaded from string resources by SetTexts.
constexpr ItemText kTexts[] = {
    {IDOK, IDS_CPAPER_OK},         {IDCANCEL, IDS_CANCEL},
    {IDC_CPAPER_HELP, IDS_CPAPER_HELP}, {IDC_CPAPER_DEFAULTS, IDS_DEFAULTS},
    {IDC_CPAPER_MM, IDS_CPAPER_MM}, {IDC_CPAPER_INCH, IDS_CPAPER_INCH},
    {IDC_CPAPER_SAVE, IDS_CPAPER_SAVE}, {IDC_CPAPER_DELETE, IDS_CPAPER_DELETE},
    {IDC_CPAPER_WIDTH_LABEL, IDS_CPAPER_WIDTH}, {IDC_CPAPER_LENGTH_LABEL, IDS_CPAPER_LENGTH},
    {IDC_CPAPER_WIDTH_RANGE_LABEL, IDS_CPAPER_RANGE}, {IDC_CPAPER_LENGTH_RANGE_LABEL, IDS_CPAPER_RANGE},
};

// Help topic per control, used for WM_HELP.
constexpr HelpTopic kHelp[] = {{IDC_CPAPER_NAME, 1141},  {IDC_CPAPER_SAVE, 1141},   {IDC_CPAPER_DELETE, 1141},
                               {IDC_CPAPER_MM, 1142},    {IDC_CPAPER_INCH, 1142},   {IDC_CPAPER_WIDTH, 1142},
                               {IDC_CPAPER_LENGTH, 1142}, {IDC_CPAPER_DEFAULTS, 2003}};

// Reserves maxChars + 1 characters for the terminator, then trims to what was read. A null window
// or a failed read gives an empty string; longer text is cut to maxChars.
std::u16string WindowText(HWND window, int maxChars) {
    std::u16string text(static_cast<std::size_t>(maxChars) + 1, u'\0');
    const int n = window != nullptr ? GetWindowTextW(window, text.data(), maxChars + 1) : 0;
    text.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return text;
}

} // namespace

// On a right-to-left locale the box reads right to left and is right-aligned.
void ShowPaperInitError(HWND owner) {
    UINT style = MB_ICONERROR | MB_OK;
    if (IsRightToLeft()) {
        style |= MB_RTLREADING | MB_RIGHT;
    }
    MessageBoxW(owner, u"Initialize paper error.", u"Paper", style);
}

void CustomPaperDialog::SetTexts() const {
    for (const ItemText& item : kTexts) {
        SetItemText(item.id, item.stringId);
    }
}

std::u16string CustomPaperDialog::NameText() const { return WindowText(names_.Window(), kNameReadChars); }

void CustomPaperDialog::EnableButtons(bool save, bool remove) const {
    EnableWindow(Item(IDC_CPAPER_SAVE), save);
    EnableWindow(Item(IDC_CPAPER_DELETE), remove);
}

void CustomPaperDialog::ShowUntitledName() const {
    if (names_.Window() != nullptr) {
        SetWindowTextW(names_.Window(), untitled_.c_str());
    }
}

// Rebuilds the list from session_. Each entry's item data is the stored paper id, which
// SelectWorkingEntry and OnPick use to map entries to papers. With none stored, both buttons go
// off and the untitled name is shown.
void CustomPaperDialog::FillNames() {
    HWND list = names_.Window();
    if (list == nullptr) {
        return;
    }
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    const std::vector<StoredCustomPaper> papers = session_.Papers();
    for (const StoredCustomPaper& stored : papers) {
        const LRESULT index = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(stored.entryName.c_str()));
        // A negative index means the string was not added, so no data is attached.
        if (index >= 0) {
            SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(index), stored.paper.id);
        }
    }
    if (!papers.empty()) {
        EnableButtons(false, true);
        names_.FitDroppedWidth();
    } else {
        EnableButtons(false, false);
        ShowUntitledName();
    }
}

// Picks the entry whose id matches the working DM_PAPERSIZE, else the first stored entry, else
// shows the untitled name. Save stays off in every case; Delete is on only when an entry is
// selected.
void CustomPaperDialog::SelectWorkingEntry() {
    SHORT paper = 0;
    GetPublicValue(Settings(), DM_PAPERSIZE, &paper);
    const int index = names_.FindItemByData(paper);
    const bool stored = names_.Window() != nullptr && SendMessageW(names_.Window(), CB_GETCOUNT, 0, 0) > 0;
    if (index >= 0) {
        SendMessageW(names_.Window(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        EnableButtons(false, true);
    } else if (stored) {
        SendMessageW(names_.Window(), CB_SETCURSEL, 0, 0);
        EnableButtons(false, true);
    } else {
        ShowUntitledName();
        EnableButtons(false, false);
    }
}

// Checks one of the two unit radio buttons and switches the range and unit labels of both fields
// to match.
void CustomPaperDialog::SetUnitControls(PaperUnit unit) {
    const bool mm = unit == PaperUnit::Millimetres;
    CheckRadioButton(Window(), IDC_CPAPER_MM, IDC_CPAPER_INCH, mm ? IDC_CPAPER_MM : IDC_CPAPER_INCH);
    SetItemText(IDC_CPAPER_WIDTH_RANGE, mm ? IDS_CPAPER_WIDTH_RANGE_MM : IDS_CPAPER_WIDTH_RANGE_INCH);
    SetItemText(IDC_CPAPER_LENGTH_RANGE, mm ? IDS_CPAPER_LENGTH_RANGE_MM : IDS_CPAPER_LENGTH_RANGE_INCH);
    SetItemText(IDC_CPAPER_WIDTH_UNIT, mm ? IDS_UNIT_MM : IDS_UNIT_INCH);
    SetItemText(IDC_CPAPER_LENGTH_UNIT, mm ? IDS_UNIT_MM : IDS_UNIT_INCH);
}

// The decimals and range depend on the unit. Each spin is bound to its edit again after the limits
// change.
void CustomPaperDialog::SetFieldLimits(PaperUnit unit) {
    width_.SetDecimals(FieldDecimals(unit));
    length_.SetDecimals(FieldDecimals(unit));
    width_.SetRange(WidthRange(unit));
    length_.SetRange(LengthRange(unit));
    widthSpin_.BindEdit(&width_);
    lengthSpin_.BindEdit(&length_);
}

// Uses a decimal comma when the locale does, and records the shown text as each field's last
// accepted text.
void CustomPaperDialog::ShowSizes() {
    const std::u16string width = WidthFieldText(session_.working(), session_.unit(), IsDecimalComma());
    const std::u16string length = LengthFieldText(session_.working(), session_.unit(), IsDecimalComma());
    SetWindowTextW(width_.Window(), width.c_str());
    SetWindowTextW(length_.Window(), length.c_str());
    width_.SetLastAccepted(width);
    length_.SetLastAccepted(length);
}

void CustomPaperDialog::ShowWorking() {
    SetUnitControls(session_.unit());
    SetFieldLimits(session_.unit());
    ShowSizes();
}

// Acts only when the field parses and lies more than 0.0001 below its minimum. The field then gets
// focus and the minimum, and EM_SETSEL from 999 to the end leaves the caret after the text.
void CustomPaperDialog::RaiseToMinimum(CFloatEdit& field) {
    float value = 0;
    if (field.GetFloat(value) != 1 || value + 0.0001f >= field.Range().minimum) {
        return;
    }
    SetFocus(field.Window());
    field.SetFloat(field.Range().minimum);
    SendMessageW(field.Window(), EM_SETSEL, 999, -1);
}

// Nothing happens for the unit already in use. Otherwise the session converts the size, the
// controls are redrawn, and either value that fell below the new unit's minimum is raised to it.
void CustomPaperDialog::SwitchUnit(PaperUnit unit) {
    if (unit == session_.unit()) {
        return;
    }
    session_.SwitchUnit(unit);
    ShowWorking();
    RaiseToMinimum(width_);
    RaiseToMinimum(length_);
}

// Captions and edit limits are set first; the session opens from the settings; controls are
// attached only after it opens. FillNames must run before SelectWorkingEntry because selection
// searches the filled list.
BOOL CustomPaperDialog::OnInitDialog() {
    HWND dialog = Window();
    SetTitle(IDS_CPAPER_TITLE);
    SetTexts();
    SendDlgItemMessageW(dialog, IDC_CPAPER_WIDTH, EM_LIMITTEXT, kEditLimit, 0);
    SendDlgItemMessageW(dialog, IDC_CPAPER_LENGTH, EM_LIMITTEXT, kEditLimit, 0);
    untitled_ = UntitledNameOr(Context());
    opened_ = session_.Open(Settings(), untitled_, IsMetricLocale());
    if (!opened_) {
        ShowPaperInitError(dialog);
        return FALSE;
    }
    widthSpin_.Attach(dialog, IDC_CPAPER_WIDTH_SPIN);
    lengthSpin_.Attach(dialog, IDC_CPAPER_LENGTH_SPIN);
    width_.Attach(dialog, IDC_CPAPER_WIDTH);
    length_.Attach(dialog, IDC_CPAPER_LENGTH);
    names_.Attach(dialog, IDC_CPAPER_NAME);
    width_.SetMaxLength(kFieldChars);
    length_.SetMaxLength(kFieldChars);
    if (names_.Window() != nullptr) {
        SendMessageW(names_.Window(), CB_LIMITTEXT, kNameLimit, 0);
    }
    FillNames();
    ShowWorking();
    SelectWorkingEntry();
    return TRUE;
}

// Both fields must parse. A new size no longer matches any stored name, so Save and Delete go off
// and the untitled name is shown.
void CustomPaperDialog::SizeEdited() {
    float width = 0;
    float length = 0;
    if (width_.GetFloat(width) != 1 || length_.GetFloat(length) != 1) {
        return;
    }
    session_.TakeSize(width, length);
    EnableButtons(false, false);
    ShowUntitledName();
}

// A blank field is reset to its minimum before validation. The parsed value is written back in
// normal form, and the session hears of it only when it differs from the working size.
void CustomPaperDialog::OnSizeLeft(CFloatEdit& field, bool isWidth) {
    if (page_text::Trim(WindowText(field.Window(), kTextChars)).empty()) {
        field.SetFloat(field.Range().minimum);
    }
    if (field.Validate() != 1) {
        return;
    }
    float value = 0;
    if (field.GetFloat(value) != 1) {
        return;
    }
    field.SetFloat(value);
    if (!(isWidth ? session_.WidthDiffers(value) : session_.LengthDiffers(value))) {
        return;
    }
    SizeEdited();
}

// Focus moves to the spin button first. A negative delta steps down, and only a step that Step
// reports as made counts as an edit.
void CustomPaperDialog::OnStep(const NMUPDOWN& step) {
    CFloatSpin& spin = step.hdr.idFrom == IDC_CPAPER_WIDTH_SPIN ? widthSpin_ : lengthSpin_;
    if (GetFocus() != spin.Window()) {
        SetFocus(spin.Window());
    }
    if (spin.Step(step.iDelta < 0)) {
        SizeEdited();
    }
}

// Ignored when nothing, or only blanks, is selected. The selection's item data is the paper id
// FillNames attached.
void CustomPaperDialog::OnPick() {
    std::u16string text;
    if (names_.GetSelectedText(text) < 0 || page_text::Trim(text).empty()) {
        return;
    }
    const LRESULT index = SendMessageW(names_.Window(), CB_GETCURSEL, 0, 0);
    const int id = static_cast<int>(SendMessageW(names_.Window(), CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    if (session_.Pick(id)) {
        ShowWorking();
        EnableButtons(false, true);
    }
}

// Names of the fixed paper table in the current language, so a typed name can be checked against
// them.
std::vector<std::u16string> CustomPaperDialog::FixedPaperNames() const {
    std::vector<std::u16string> names;
    for (const PaperEntry& paper : PaperTable()) {
        names.push_back(LoadResText(LanguageLibrary(), paper.nameId, kTextChars));
    }
    return names;
}

// The classification decides the buttons. Repair removes forbidden characters and puts the caret
// at the end of the repaired text.
void CustomPaperDialog::OnNameTyped() {
    const std::u16string text = NameText();
    switch (ClassifyTypedName(text, untitled_, page_text::IsValidName(text), FixedPaperNames())) {
    case NameAction::DisableSaveAndDelete:
        EnableButtons(false, false);
        break;
    case NameAction::DisableSave:
        EnableWindow(Item(IDC_CPAPER_SAVE), FALSE);
        break;
    case NameAction::Repair: {
        const std::u16string repaired = page_text::StripForbiddenNameChars(text);
        SetWindowTextW(names_.Window(), repaired.c_str());
        const auto end = static_cast<LPARAM>(repaired.size());
        SendMessageW(names_.Window(), CB_SETEDITSEL, 0, MAKELPARAM(end, end));
        break;
    }
    case NameAction::AllowSave:
        EnableButtons(true, false);
        break;
    }
}

// session_ asks the yes/no replace question through the callback. NoName returns focus to the
// name; StoreFull warns; Saved refills the list and reselects the working entry.
SaveOutcome CustomPaperDialog::OnSave() {
    const SaveOutcome outcome =
        session_.Save(NameText(), [this] { return AskYesNo(Window(), IDS_CPAPER_REPLACE) == IDYES; });
    switch (outcome) {
    case SaveOutcome::NoName:
        SetFocus(names_.Window());
        break;
    case SaveOutcome::StoreFull:
        ShowWarning(Window(), IDS_CPAPER_FULL);
        break;
    case SaveOutcome::Saved:
        FillNames();
        SelectWorkingEntry();
        break;
    default:
        break;
    }
    return outcome;
}

// Returns whether OK may close the dialog. With Save enabled, it saves and closes unless no name
// was given. Otherwise it closes unless the session holds a size with no name; then the whole name
// text (0 to -1) is selected for typing.
bool CustomPaperDialog::SaveOnOk() {
    if (IsWindowEnabled(Item(IDC_CPAPER_SAVE))) {
        return OnSave() != SaveOutcome::NoName;
    }
    if (!session_.unnamedSize()) {
        return true;
    }
    // A size without a name would be dropped: the name is asked for.
    SetFocus(names_.Window());
    SendMessageW(names_.Window(), CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    return false;
}

// Acts only when the session reports Deleted. The entry is removed, then the list, fields and
// selection are rebuilt from the session.
void CustomPaperDialog::OnDelete() {
    if (session_.Delete(NameText()) != DeleteOutcome::Deleted) {
        return;
    }
    const LRESULT index = SendMessageW(names_.Window(), CB_GETCURSEL, 0, 0);
    if (index >= 0) {
        SendMessageW(names_.Window(), CB_DELETESTRING, static_cast<WPARAM>(index), 0);
    }
    names_.FitDroppedWidth();
    FillNames();
    ShowWorking();
    SelectWorkingEntry();
}

void CustomPaperDialog::OnDefaults() {
    session_.Defaults(IsMetricLocale());
    ShowWorking();
}

// Cancel is handled before the opened_ check, so the dialog closes even after a failed open; the
// session is cancelled only if it opened. The dialog ends with 0 for Cancel and 1 for OK.
BOOL CustomPaperDialog::OnCommand(int id, int code, HWND) {
    if (id == IDCANCEL) {
        if (opened_) {
            session_.Cancel();
        }
        EndDialog(Window(), 0);
        return TRUE;
    }
    if (!opened_) {
        return FALSE;
    }
    switch (id) {
    case IDOK:
        if (SaveOnOk()) {
            EndDialog(Window(), 1);
        }
        return TRUE;
    case IDC_CPAPER_HELP:
        ShowHelp(Window(), kHelpButtonTopic);
        return TRUE;
    case IDC_CPAPER_DEFAULTS:
        OnDefaults();
        return TRUE;
    case IDC_CPAPER_MM:
    case IDC_CPAPER_INCH:
        if (code == BN_CLICKED) {
            SwitchUnit(id == IDC_CPAPER_MM ? PaperUnit::Millimetres : PaperUnit::Inches);
        }
        return TRUE;
    case IDC_CPAPER_NAME:
        if (code == CBN_SELCHANGE) {
            OnPick();
        } else if (code == CBN_EDITCHANGE) {
            OnNameTyped();
        }
        return TRUE;
    case IDC_CPAPER_SAVE:
        OnSave();
        return TRUE;
    case IDC_CPAPER_DELETE:
        OnDelete();
        return TRUE;
    case IDC_CPAPER_WIDTH:
    case IDC_CPAPER_LENGTH: {
        CFloatEdit& field = id == IDC_CPAPER_WIDTH ? width_ : length_;
        if (code == EN_CHANGE) {
            field.CheckFloatTyping();
        } else if (code == EN_KILLFOCUS) {
            OnSizeLeft(field, id == IDC_CPAPER_WIDTH);
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Handles only spin deltas from the two size spins once the session has opened. A result of 0 lets
// the up-down control apply the change.
BOOL CustomPaperDialog::OnNotify(NMHDR* header, LRESULT& result) {
    if (header->code != UDN_DELTAPOS || !opened_ ||
        (header->idFrom != IDC_CPAPER_WIDTH_SPIN && header->idFrom != IDC_CPAPER_LENGTH_SPIN)) {
        return FALSE;
    }
    OnStep(*reinterpret_cast<NMUPDOWN*>(header));
    result = 0;
    return TRUE;
}

// WM_HELP shows the topic kHelp lists for the control under the help request.
BOOL CustomPaperDialog::OnMessage(UINT message, WPARAM, LPARAM lParam, INT_PTR& answer) {
    if (message != WM_HELP) {
        return FALSE;
    }
    ShowControlHelp(Window(), lParam, kHelp);
    answer = TRUE;
    return TRUE;
}

// Returns 1 only when the dialog ended through OK, and 0 for every other result.
INT_PTR OpenCustomPaperDialog(HWND owner, UI_CONTEXT* context) {
    return OpenPageDialog(owner, context, IDD_CUSTOM_PAPER, CustomPaperDialogProc) == 1 ? 1 : 0;
}
