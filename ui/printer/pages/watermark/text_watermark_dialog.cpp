/*
 * Runs the dialog that creates or edits a text watermark record held in record_, the one piece of
 * state every handler reads and writes. OnInitDialog loads the record, gives a new record the next
 * free id, attaches the control wrappers, fills the size and darkness lists, then copies the
 * record's fields into the controls. After that, each notification routed through OnCommand,
 * OnNotify or OnMessage writes one field back and redraws the preview. Each change to the text
 * also rebuilds the name. OK first commits the text, then checks the name and adds or updates the
 * stored record; Cancel ends the dialog with 0.
 */
#include "pages/watermark/text_watermark_dialog.h"

#include <algorithm>
#include <iterator>

#include "cfgfile/watermark_list.h"
#include "model/os_helpers.h"
#include "model/res_string.h"
#include "pages/framework/field_text.h"
#include "pages/framework/page_help.h"
#include "pages/framework/page_messages.h"
#include "pages/watermark/watermark_fonts.h"
#include "pages/watermark/watermark_names.h"
#include "platform/common_dialogs.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "plugin/ui_context.h"
#include "resources/printprops_ids.h"

using namespace devmode;
using page_text::Trim;

namespace {

// Row passed to LoadRecord on init and to WatermarkDefault when the text field is left empty,
// whose text is then put back.
constexpr std::size_t kNewTextRow = 3;
// Character capacity of the buffers for window text, combo text and resource strings; WindowText's
// buffer has one more slot for the terminator.
constexpr int kTextChars = 260;
constexpr int kTextLimit = 28;
constexpr int kTextMaxChars = 60;
constexpr int kNameLimit = 34;
constexpr int kNameMaxChars = 64;
// The name is refused once its OEM form passes this many bytes; kOemBufferBytes is the buffer that
// conversion writes into.
constexpr int kNameOemBytes = 64;
constexpr int kOemBufferBytes = 256;
constexpr std::size_t kRecordTextChars = 31;
constexpr std::size_t kFaceChars = 31;
// The colour dialog's custom colour array has 16 entries, all seeded in ChooseColour.
constexpr int kCustomColours = 16;

// Pairs a control id with the string resource that OnInitDialog loads into it.
struct ItemText {
    int id;
    UINT stringId;
};
constexpr ItemText kTexts[] = {
    {IDC_WMD_NAME_CAPTION, IDS_WMD_NAME},   {IDC_WMD_TEXT_CAPTION, IDS_WMD_TEXT},
    {IDC_WMD_FONT_CAPTION, IDS_WMD_FONT},   {IDC_WMD_SIZE_CAPTION, IDS_WMD_SIZE},
    {IDC_WMD_STYLE_CAPTION, IDS_WMD_STYLE}, {IDC_WMD_ANGLE_CAPTION, IDS_WMD_ANGLE},
    {IDC_WMD_POSITION_CAPTION, IDS_WMD_POSITION}, {IDC_WMD_X_CAPTION, IDS_WMD_X},
    {IDC_WMD_Y_CAPTION, IDS_WMD_Y},         {IDC_WMD_X_UNIT, IDS_WMD_PERCENT},
    {IDC_WMD_Y_UNIT, IDS_WMD_PERCENT},      {IDC_WMD_DARKNESS_CAPTION, IDS_WMD_DARKNESS},
    {IDC_WMD_CENTRE, IDS_WMD_CENTRE},       {IDC_WMD_CUSTOM, IDS_WMD_CUSTOM},
    {IDC_WMD_HELP, IDS_ADV_SPARE},          {IDOK, IDS_OK},
    {IDCANCEL, IDS_CANCEL}};

// Sizes in points: 12 has no string of its own, the others are strings 243 to 252.
constexpr int kSizes[] = {12, 24, 36, 44, 54, 72, 88, 114, 140, 200, 288};
// Darkness items are levels 0 to 4, each taking string IDS_WMD_DARKNESS_0 + level and carrying the
// level as its item data.
constexpr int kDarknessLevels = 5;

// WM_HELP topics for a new watermark; kEditHelp is used in edit mode, and several controls share
// one topic.
constexpr HelpTopic kNewHelp[] = {{IDC_WMD_NAME, 1190},  {IDC_WMD_TEXT, 1191},    {IDC_WMD_ANGLE, 1192},
                                  {IDC_WMD_CENTRE, 1193}, {IDC_WMD_CUSTOM, 1193}, {IDC_WMD_X, 1193},
                                  {IDC_WMD_Y, 1193},      {IDC_WMD_SIZE, 1194},   {IDC_WMD_BOLD, 1194},
                                  {IDC_WMD_ITALIC, 1194}, {IDC_WMD_FONT, 1194},   {IDC_WMD_DARKNESS, 1194}};
constexpr HelpTopic kEditHelp[] = {{IDC_WMD_NAME, 5001},  {IDC_WMD_TEXT, 5002},    {IDC_WMD_ANGLE, 5003},
                                   {IDC_WMD_CENTRE, 5004}, {IDC_WMD_CUSTOM, 5004}, {IDC_WMD_X, 5004},
                                   {IDC_WMD_Y, 5004},      {IDC_WMD_SIZE, 5005},   {IDC_WMD_BOLD, 5005},
                                   {IDC_WMD_ITALIC, 5005}, {IDC_WMD_FONT, 5005},   {IDC_WMD_DARKNESS, 5005}};

#ifndef CC_FULLOPEN
// Used only in ChooseColour's flags, so the colour dialog opens with its custom colour part
// already shown.
constexpr DWORD CC_FULLOPEN = 0x00000002;
#endif

// A null window yields an empty string because the buffer starts zeroed; longer text is cut to
// kTextChars characters.
std::u16string WindowText(HWND window) {
    WCHAR buffer[kTextChars + 1] = {};
    if (window != nullptr)
        GetWindowTextW(window, buffer, kTextChars + 1);
    return buffer;
}

// substr clamps to the text's length, so shorter text comes back whole: Cut(u"abc", 2) is u"ab"
// and Cut(u"ab", 5) is u"ab".
std::u16string Cut(std::u16string_view text, std::size_t chars) { return std::u16string(text.substr(0, chars)); }

// The bounds sit just past 0 and 100 so the end values themselves pass a float comparison; three
// characters fit "100", and negatives are refused.
void ConfigurePercent(CIntEdit& edit) {
    NumberRange range;
    range.maximum = 100.001f;
    range.minimum = -0.001f;
    edit.SetRange(range);
    edit.SetDecimals(0);
    edit.SetMaxLength(3);
    edit.AllowNegatives(false);
}

} // namespace

namespace {

// The percentage arrows keep no value of their own (the field holds it): they
// rest mid-range so that both arrows always report a step.
void CentreArrows(HWND upDown) {
    if (upDown != nullptr)
        SendMessageW(upDown, UDM_SETPOS, 0, MAKELPARAM(50, 0));
}

} // namespace

// Re-attaches the wrappers to the current dialog window on every call, but links them into the
// dependency chain only on the first call, so a repeated init adds no link twice.
void TextWatermarkDialog::AttachControls() {
    HWND dialog = Window();
    xEdit_.Attach(dialog, IDC_WMD_X);
    yEdit_.Attach(dialog, IDC_WMD_Y);
    angleEdit_.Attach(dialog, IDC_WMD_ANGLE);
    ConfigurePercent(xEdit_);
    ConfigurePercent(yEdit_);
    NumberRange angles;
    // Same slack as the percentages, but the range is symmetric and negatives are allowed; three
    // characters still fit "-90".
    angles.maximum = 90.00001f;
    angles.minimum = -90.00001f;
    angleEdit_.SetRange(angles);
    angleEdit_.SetDecimals(0);
    angleEdit_.SetMaxLength(3);
    angleEdit_.AllowNegatives(true);
    xSpin_.Attach(dialog, IDC_WMD_X_SPIN);
    ySpin_.Attach(dialog, IDC_WMD_Y_SPIN);
    xSpin_.BindEdit(&xEdit_);
    ySpin_.BindEdit(&yEdit_);
    angleSpin_.BindEdit(&angleEdit_); // stepped from up-down 1229, which it does not own
    nameEdit_.Attach(dialog, IDC_WMD_NAME);
    nameEdit_.SetMaxLength(kNameMaxChars);
    textEdit_.Attach(dialog, IDC_WMD_TEXT);
    textEdit_.SetMaxLength(kTextMaxChars);
    sizeBox_.Attach(dialog, IDC_WMD_SIZE);
    darknessBox_.Attach(dialog, IDC_WMD_DARKNESS);
    positionGroup_.Attach(dialog, IDC_WMD_CENTRE);
    centreRadio_.Attach(dialog, IDC_WMD_CENTRE);
    customRadio_.Attach(dialog, IDC_WMD_CUSTOM);
    // The wrappers live as long as the sheet's thread: they are tied together once.
    if (wired_)
        return;
    wired_ = true;
    // Radio group, then the custom radio, then the X/Y fields and arrows that belong to the custom
    // position.
    positionGroup_.AddDependent(&centreRadio_);
    positionGroup_.AddDependent(&customRadio_);
    customRadio_.AddDependent(&xEdit_);
    customRadio_.AddDependent(&yEdit_);
    customRadio_.AddDependent(&xSpin_);
    customRadio_.AddDependent(&ySpin_);
}

// Both lists are reset first so a repeated call does not duplicate items. Each value is stored as
// item data at the index CB_ADDSTRING returns, so a lookup never depends on the display string or
// on where a sorted list put it.
void TextWatermarkDialog::FillLists() {
    if (HWND sizes = sizeBox_.Window()) {
        SendMessageW(sizes, CB_RESETCONTENT, 0, 0);
        SendMessageW(sizes, CB_LIMITTEXT, 0, 0);
        for (std::size_t i = 0; i < std::size(kSizes); ++i) {
            // For example, i = 1 loads IDS_WMD_SIZE_24 with data 24, and i = 10 loads
            // IDS_WMD_SIZE_24 + 9 with data 288.
            std::u16string text = i == 0 ? std::u16string(u"12")
                                         : LoadResText(LanguageLibrary(), IDS_WMD_SIZE_24 + static_cast<UINT>(i) - 1,
                                                       kTextChars);
            LRESULT at = SendMessageW(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            SendMessageW(sizes, CB_SETITEMDATA, static_cast<WPARAM>(at), kSizes[i]);
        }
    }
    if (HWND levels = darknessBox_.Window()) {
        SendMessageW(levels, CB_RESETCONTENT, 0, 0);
        SendMessageW(levels, CB_LIMITTEXT, 0, 0);
        for (int level = 0; level < kDarknessLevels; ++level) {
            std::u16string text = LoadResText(LanguageLibrary(), IDS_WMD_DARKNESS_0 + level, kTextChars);
            LRESULT at = SendMessageW(levels, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            SendMessageW(levels, CB_SETITEMDATA, static_cast<WPARAM>(at), level);
        }
    }
}

// Combo items are found by item data, not by index. A size or level that is not in the list, such
// as FontSize 30, gives -1 and leaves that combo's selection as it was.
void TextWatermarkDialog::RefreshControls() {
    const bool centre = Get(record_, wm::Position) == wm::kPositionCentre;
    positionGroup_.Select(centre ? IDC_WMD_CENTRE : IDC_WMD_CUSTOM);
    int size = sizeBox_.FindItemByData(Get(record_, wm::FontSize));
    if (size >= 0)
        SendMessageW(sizeBox_.Window(), CB_SETCURSEL, static_cast<WPARAM>(size), 0);
    int level = darknessBox_.FindItemByData(Get(record_, wm::DarknessIndex));
    if (level >= 0)
        SendMessageW(darknessBox_.Window(), CB_SETCURSEL, static_cast<WPARAM>(level), 0);
    xEdit_.SetInt(Get(record_, wm::XPercent));
    yEdit_.SetInt(Get(record_, wm::YPercent));
}

// Order matters: the record is loaded before any control shows it, and FillLists runs before
// RefreshControls because RefreshControls searches the items' data.
BOOL TextWatermarkDialog::OnInitDialog() {
    SetTitle(editMode_ ? IDS_WMD_EDIT_TEXT_TITLE : IDS_WMD_NEW_TEXT_TITLE);
    for (const ItemText& t : kTexts)
        SetItemText(t.id, t.stringId);
    LocaliseWatermarkDefaults(LanguageLibrary());
    LoadRecord(kNewTextRow);
    if (!editMode_) {
        int next = printprops::NextWatermarkId();
        // A result of zero or below from NextWatermarkId is stored as id 0.
        Set(record_, wm::Id, static_cast<std::int16_t>(next > 0 ? next : 0));
    }
    AttachControls();
    FillLists();
    // The user does not type the name; OnTextChanged writes it into this field from the text.
    nameEdit_.Enable(FALSE);
    RefreshControls();
    ChoosePreviewBox();

    const std::u16string name = Get(record_, wm::Name);
    // EM_LIMITTEXT caps typing at kNameLimit characters, and the text field below at kTextLimit.
    SendMessageW(nameEdit_.Window(), EM_LIMITTEXT, kNameLimit, 0);
    nameEdit_.SetText(name.c_str());
    lastName_ = name;
    SendMessageW(textEdit_.Window(), EM_LIMITTEXT, kTextLimit, 0);
    textEdit_.SetText(Get(record_, wm::Text).c_str());
    FillFontCombo(Window(), IDC_WMD_FONT, Get(record_, wm::FontFace));

    SendMessageW(angleEdit_.Window(), EM_LIMITTEXT, 3, 0);
    angleEdit_.SetInt(Get(record_, wm::Angle));
    if (HWND spin = Item(IDC_WMD_ANGLE_SPIN)) {
        // LOWORD is the upper bound and HIWORD the lower, so the arrows span -90 to 90; negatives
        // go in as WORD bit patterns, e.g. -45 becomes 0xFFD3.
        SendMessageW(spin, UDM_SETRANGE, 0, MAKELPARAM(90, static_cast<WORD>(-90)));
        SendMessageW(spin, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(Get(record_, wm::Angle)), 0));
    }
    const bool centre = Get(record_, wm::Position) == wm::kPositionCentre;
    // Matches the position radio: X and Y, with their arrows, can be edited only for a custom
    // position, as in SelectPosition.
    for (int id : {IDC_WMD_X, IDC_WMD_Y, IDC_WMD_X_SPIN, IDC_WMD_Y_SPIN}) {
        if (HWND item = Item(id))
            EnableWindow(item, centre ? FALSE : TRUE);
    }
    CheckDlgButton(Window(), IDC_WMD_BOLD, Get(record_, wm::Bold) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(Window(), IDC_WMD_ITALIC, Get(record_, wm::Italic) ? BST_CHECKED : BST_UNCHECKED);
    CentreArrows(Item(IDC_WMD_X_SPIN));
    CentreArrows(Item(IDC_WMD_Y_SPIN));
    MakeCheckBoxFonts();
    // The text field gets focus with all its text selected, which is why the method returns FALSE
    // below.
    if (HWND text = textEdit_.Window()) {
        SetFocus(text);
        SendMessageW(text, EM_SETSEL, 0, -1);
    }
    return FALSE; // the focus is set
}

// Old fonts are deleted first so a repeated call does not leak them. DPI comes from the bold
// checkbox's DC, or 96 without one. At 96 dpi the height is -12 * 96 / 88 = -1152 / 88, which
// truncates to -13; a negative height asks for a character height in pixels.
void TextWatermarkDialog::MakeCheckBoxFonts() {
    DeleteCheckBoxFonts();
    HWND bold = Item(IDC_WMD_BOLD);
    HDC dc = GetDC(bold);
    const int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc != nullptr)
        ReleaseDC(bold, dc);
    LOGFONTW lf{};
    lf.lfHeight = -12 * dpi / 88;
    lf.lfWeight = FW_BOLD;
    lf.lfPitchAndFamily = FF_ROMAN;
    std::u16string face = u"MS Shell Dlg(8)";
    // copy writes no terminator; lf was zero-initialised, so the face name still ends in a null.
    face.copy(lf.lfFaceName, face.size());
    boldFont_ = CreateFontIndirectW(&lf);
    // The italic font is the bold LOGFONT with only lfItalic changed, so both checkboxes share
    // size and face.
    lf.lfItalic = 1;
    italicFont_ = CreateFontIndirectW(&lf);
    if (bold != nullptr)
        SendMessageW(bold, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_), FALSE);
    if (HWND italic = Item(IDC_WMD_ITALIC))
        SendMessageW(italic, WM_SETFONT, reinterpret_cast<WPARAM>(italicFont_), FALSE);
}

// The handles are nulled after deletion, so a later call, such as the one on WM_DESTROY after
// MakeCheckBoxFonts, never deletes them twice.
void TextWatermarkDialog::DeleteCheckBoxFonts() {
    if (boldFont_ != nullptr)
        DeleteObject(boldFont_);
    if (italicFont_ != nullptr)
        DeleteObject(italicFont_);
    boldFont_ = nullptr;
    italicFont_ = nullptr;
}

// On every edit, the trimmed text goes into the record, and a name is built from the stored
// watermarks, the mode, the record id and that text. The name is stored cut to 32 characters but
// shown in full.
void TextWatermarkDialog::OnTextChanged() {
    const std::u16string text = Trim(WindowText(textEdit_.Window()));
    Set(record_, wm::Text, Cut(text, 64));
    const std::u16string name =
        MakeWatermarkName(printprops::LoadWatermarks(), editMode_, Get(record_, wm::Id), text);
    Set(record_, wm::Name, Cut(name, 32));
    nameEdit_.SetText(name.c_str());
    RedrawPreview();
}

// Skipped when focus has moved to Cancel, so leaving the field by pressing Cancel rewrites
// nothing.
void TextWatermarkDialog::CommitText() {
    if (GetFocus() == Item(IDCANCEL))
        return;
    const std::u16string text = Trim(WindowText(textEdit_.Window()));
    // Non-empty text of up to kTextMaxChars characters is stored cut to 31; longer text is not
    // written here.
    if (!text.empty()) {
        if (text.size() <= static_cast<std::size_t>(kTextMaxChars)) {
            Set(record_, wm::Text, Cut(text, kRecordTextChars));
            RedrawPreview();
        }
        return;
    }
    // Empty text is replaced, in both the record and the field, by the default row's text.
    const std::u16string fresh = Get(WatermarkDefault(kNewTextRow), wm::Text);
    Set(record_, wm::Text, fresh);
    textEdit_.SetText(fresh.c_str());
    RedrawPreview();
}

// The name must convert to OEM within kNameOemBytes bytes; a failed or overlong conversion puts
// lastName_ back in the field, undoing the keystroke, and otherwise the text becomes the new
// lastName_.
void TextWatermarkDialog::OnNameChanged() {
    const std::u16string text = WindowText(nameEdit_.Window());
    char oem[kOemBufferBytes] = {};
    // The buffer starts zeroed, so length stops at the converted text's terminator.
    if (!WideToOem(oem, kOemBufferBytes, text.c_str()) || std::char_traits<char>::length(oem) > kNameOemBytes) {
        nameEdit_.SetText(lastName_.c_str());
        return;
    }
    lastName_ = text;
}

// With no selection (CB_GETCURSEL returns -1), nothing changes.
void TextWatermarkDialog::OnComboChange(int id) {
    HWND combo = Item(id);
    const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (at < 0)
        return;
    // The font combo's face is taken from the item text, cut to 31 characters, and flagged as
    // changed. Size and darkness use the item data from FillLists, so choosing the "72" item
    // stores 72.
    if (id == IDC_WMD_FONT) {
        WCHAR face[kTextChars] = {};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(face));
        Set(record_, wm::FontFace, Cut(face, kFaceChars));
        Set(record_, wm::FontChanged, 1);
    } else {
        const auto data = static_cast<std::int16_t>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
        Set(record_, id == IDC_WMD_SIZE ? wm::FontSize : wm::DarknessIndex, data);
    }
    RedrawPreview();
}

// The leading integer is clamped and written back so the field shows what the record holds: "150"
// becomes 100. The record and preview are touched only when the value differs.
void TextWatermarkDialog::OnPercentLeft(CIntEdit& edit, const I16Field& field) {
    int value = LeadingInt(WindowText(edit.Window()));
    value = std::clamp(value, 0, 100);
    edit.SetInt(value);
    if (value != Get(record_, field)) {
        Set(record_, field, static_cast<std::int16_t>(value));
        RedrawPreview();
    }
}

// An unchanged angle causes neither a write nor a redraw.
void TextWatermarkDialog::SetAngle(int angle) {
    if (angle == Get(record_, wm::Angle))
        return;
    Set(record_, wm::Angle, static_cast<std::int16_t>(angle));
    RedrawPreview();
}

// CheckAngleTyping decides whether the typed text must be replaced and whether it yields an angle.
// Replaced text is also recorded as the edit's last accepted text, and the selection is moved past
// its end so typing continues there.
void TextWatermarkDialog::OnAngleTyping() {
    AngleTyping typing = CheckAngleTyping(WindowText(angleEdit_.Window()));
    if (typing.replacesText) {
        angleEdit_.SetLastAccepted(typing.text);
        SetWindowTextW(angleEdit_.Window(), typing.text.c_str());
        SendMessageW(angleEdit_.Window(), EM_SETSEL, 999, -1);
    }
    if (typing.setsAngle)
        SetAngle(typing.angle);
}

// RedrawPreview runs here even when SetAngle found no change, so leaving the field always redraws.
void TextWatermarkDialog::OnAngleLeft() {
    // The record takes the angle the field shows, never one outside -90..90.
    const int angle = AngleOnLeave(WindowText(angleEdit_.Window()));
    angleEdit_.SetInt(angle);
    SetAngle(angle);
    RedrawPreview();
}

// Centre forces 50/50 into the record, while custom stores position 10 and keeps the existing
// percentages. Either way the fields are refreshed, so switching from centre to custom shows 50
// and 50.
void TextWatermarkDialog::SelectPosition(int id) {
    positionGroup_.Select(id);
    const bool centre = id == IDC_WMD_CENTRE;
    if (centre) {
        Set(record_, wm::Position, wm::kPositionCentre);
        Set(record_, wm::XPercent, 50);
        Set(record_, wm::YPercent, 50);
    } else {
        Set(record_, wm::Position, 10);
    }
    xEdit_.SetInt(Get(record_, wm::XPercent));
    yEdit_.SetInt(Get(record_, wm::YPercent));
    for (int item : {IDC_WMD_X, IDC_WMD_Y, IDC_WMD_X_SPIN, IDC_WMD_Y_SPIN}) {
        if (HWND window = Item(item))
            EnableWindow(window, centre ? FALSE : TRUE);
    }
    RedrawPreview();
}

// Custom colour slots start white, with slot 0 set to the current colour. CC_RGBINIT opens the
// dialog on that colour, and cancelling leaves the record unchanged.
void TextWatermarkDialog::ChooseColour() {
    COLORREF custom[kCustomColours];
    std::fill(std::begin(custom), std::end(custom), RGB(255, 255, 255));
    custom[0] = Get(record_, wm::TextColor);
    CHOOSECOLORW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = Window();
    request.rgbResult = Get(record_, wm::TextColor);
    request.lpCustColors = custom;
    request.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (ChooseColorW(&request)) {
        Set(record_, wm::TextColor, static_cast<std::uint32_t>(request.rgbResult));
        RedrawPreview();
    }
}

// In the poster case the dialog ends with 1 without storing anything, showing the conflict message
// only when a language library is loaded.
void TextWatermarkDialog::CommitTextWatermark() {
    if (IsPoster()) {
        if (LanguageLibrary() != nullptr)
            ShowWatermarkConflict2(Window(), Context());
        EndDialog(Window(), 1);
        return;
    }
    const std::u16string name = WindowText(nameEdit_.Window());
    // A refused name keeps the dialog open with focus back on the name field.
    if (name.empty() || IsNewEntryName(name, Context())) {
        ShowWarning(Window(), IDS_WMD_NAME_REFUSED);
        SetFocus(nameEdit_.Window());
        return;
    }
    const auto stored = printprops::LoadWatermarks();
    if (CheckWatermarkName(stored, editMode_, Get(record_, wm::Id), name, u"") == -3) {
        ShowError(Window(), IDS_WMD_NAME_REFUSED);
        SetFocus(nameEdit_.Window());
        return;
    }
    Set(record_, wm::Kind, wm::kKindText);
    // A failed store is reported, but FinishWithRecord still runs.
    const BOOL storedOk = editMode_ ? printprops::UpdateWatermark(record_) : printprops::AddWatermark(record_);
    if (!storedOk)
        ShowError(Window(), IDS_WM_STORE_FULL);
    FinishWithRecord();
}

// Returns TRUE for every id it handles and FALSE for any other.
BOOL TextWatermarkDialog::OnCommand(int id, int code, HWND) {
    switch (id) {
    case IDC_WMD_TEXT:
        if (code == EN_CHANGE)
            OnTextChanged();
        else if (code == EN_KILLFOCUS)
            CommitText();
        return TRUE;
    case IDC_WMD_NAME:
        if (code == EN_CHANGE) {
            OnNameChanged();
        } else if (code == EN_KILLFOCUS && nameEdit_.Validate() == 1) {
            Set(record_, wm::Name, Cut(WindowText(nameEdit_.Window()), 31));
        }
        return TRUE;
    case IDC_WMD_FONT:
    case IDC_WMD_SIZE:
    case IDC_WMD_DARKNESS:
        if (code == CBN_SELCHANGE)
            OnComboChange(id);
        return TRUE;
    case IDC_WMD_BOLD:
    case IDC_WMD_ITALIC:
        // Any notification from either checkbox rereads its checked state.
        Set(record_, id == IDC_WMD_BOLD ? wm::Bold : wm::Italic,
            IsDlgButtonChecked(Window(), id) == BST_CHECKED ? 1 : 0);
        RedrawPreview();
        return TRUE;
    case IDC_WMD_CENTRE:
    case IDC_WMD_CUSTOM:
        if (code == BN_CLICKED)
            SelectPosition(id);
        return TRUE;
    case IDC_WMD_X:
    case IDC_WMD_Y: {
        CIntEdit& edit = id == IDC_WMD_X ? xEdit_ : yEdit_;
        // Typing is only checked per keystroke; the record takes the value when the field loses
        // focus.
        if (code == EN_CHANGE)
            edit.CheckIntTyping();
        else if (code == EN_KILLFOCUS)
            OnPercentLeft(edit, id == IDC_WMD_X ? wm::XPercent : wm::YPercent);
        return TRUE;
    }
    case IDC_WMD_ANGLE:
        if (code == EN_CHANGE)
            OnAngleTyping();
        else if (code == EN_KILLFOCUS)
            OnAngleLeft();
        return TRUE;
    case IDC_WMD_COLOUR:
        ChooseColour();
        return TRUE;
    case IDC_WMD_HELP:
        ShowHelp(Window(), editMode_ ? 4100 : 4300);
        return TRUE;
    // CommitText runs first, so an empty text field gets the default text before the name check
    // and the store.
    case IDOK:
        CommitText();
        CommitTextWatermark();
        return TRUE;
    case IDCANCEL:
        EndDialog(Window(), 0);
        return TRUE;
    default:
        return FALSE;
    }
}

// Only UDN_DELTAPOS is handled. The X/Y arrows pass iDelta < 0 to Step, and the angle arrows pass
// iDelta > 0. After a step, the record takes the leading integer now shown in the bound field.
BOOL TextWatermarkDialog::OnNotify(NMHDR* header, LRESULT& result) {
    if (header->code != UDN_DELTAPOS)
        return FALSE;
    const auto* change = reinterpret_cast<NMUPDOWN*>(header);
    const int id = static_cast<int>(header->idFrom);
    bool stepped = false;
    if (id == IDC_WMD_X_SPIN || id == IDC_WMD_Y_SPIN) {
        CIntSpin& spin = id == IDC_WMD_X_SPIN ? xSpin_ : ySpin_;
        stepped = spin.Step(change->iDelta < 0);
        if (stepped) {
            CNumberEdit* edit = spin.BoundEdit();
            Set(record_, id == IDC_WMD_X_SPIN ? wm::XPercent : wm::YPercent,
                static_cast<std::int16_t>(LeadingInt(WindowText(edit->Window()))));
        }
        // Re-centred after every delta so neither arrow reaches an end of its range.
        CentreArrows(header->hwndFrom);
    } else if (id == IDC_WMD_ANGLE_SPIN) {
        stepped = angleSpin_.Step(change->iDelta > 0);
        if (stepped)
            Set(record_, wm::Angle, static_cast<std::int16_t>(LeadingInt(WindowText(angleEdit_.Window()))));
    }
    if (stepped)
        RedrawPreview();
    // A zero result lets the up-down control accept the change.
    result = 0;
    return TRUE;
}

BOOL TextWatermarkDialog::OnMessage(UINT message, WPARAM, LPARAM lParam, INT_PTR& answer) {
    // Maps each owner-drawn picture control to the bitmap DrawItem paints into it.
    static constexpr Picture kPictures[] = {{IDC_WMD_PICTURE_1, IDB_WMD_PICTURE_1},
                                            {IDC_WM_PICTURE_2, IDB_WMD_PICTURE_2},
                                            {IDC_WM_PICTURE_3, IDB_WMD_PICTURE_3}};
    switch (message) {
    case WM_DRAWITEM:
        // A null lParam answers FALSE without drawing.
        answer = lParam != 0 && DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), kPictures);
        return TRUE;
    case WM_HELP:
        answer = TRUE;
        if (editMode_)
            ShowControlHelp(Window(), lParam, kEditHelp);
        else
            ShowControlHelp(Window(), lParam, kNewHelp);
        return TRUE;
    case WM_DESTROY:
        // The checkbox fonts are freed here because the dialog owns them.
        DeleteCheckBoxFonts();
        return FALSE;
    default:
        return FALSE;
    }
}
