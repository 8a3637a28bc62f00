/*
 * Runs a modal dialog for five print options: toner saving, negative, 180-degree rotation, mirror
 * and a density slider. The short members are working copies. OnInitDialog fills them through
 * ReadSettings and sets the controls from them. Each click reaches a handler through OnCommand or
 * OnMessage. The handler flips a member, adjusts the dependent controls and calls Changed, which
 * repaints the preview and notifies the owner page. Only OnOk writes the members back, and Cancel
 * closes without writing. Toner saving and negative exclude each other, and the stored zoom or
 * pages-per-sheet can also block negative.
 */
#include "pages/layout/advanced_dialog.h"

#include "devmode/devmode_layout.h"
#include "model/res_string.h"
#include "pages/framework/page_bitmaps.h"
#include "pages/framework/page_dialog.h"
#include "pages/framework/page_help.h"
#include "pages/framework/page_tooltips.h"
#include "platform/bitmap_file.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/tooltips.h"
#include "plugin/ui_context.h"
#include "resources/printprops_ids.h"

using namespace devmode;

namespace {

// Character limit passed to LoadResText for every tip fragment.
constexpr int kTextChars = 260;
// The unscaled zoom; any other zoom blocks the negative option.
constexpr short kFullZoom = 100;
// MultipleUp value that OnInitDialog exempts from blocking the negative box, unlike other values
// above 1.
constexpr short kPoster = 22;

// Pairs a dialog item with the string resource loaded into it during OnInitDialog.
struct ItemText {
    int id;
    UINT stringId;
};
constexpr ItemText kTexts[] = {{IDC_ADV_TONER_SAVING, IDS_ADV_TONER_SAVING}, {IDC_ADV_NEGATIVE, IDS_ADV_NEGATIVE},
                               {IDC_ADV_ROTATE, IDS_ADV_ROTATE},             {IDC_ADV_MIRROR, IDS_ADV_MIRROR},
                               {IDC_ADV_DENSITY_LABEL, IDS_ADV_DENSITY},     {IDOK, IDS_OK},
                               {IDCANCEL, IDS_CANCEL},                       {IDC_ADV_DEFAULTS, IDS_DEFAULTS},
                               {IDC_ADV_SPARE, IDS_ADV_SPARE}};

// Item-to-help-topic pairs handed to ShowControlHelp on WM_HELP.
constexpr HelpTopic kHelp[] = {{IDC_ADV_NEGATIVE, 1712}, {IDC_ADV_TONER_SAVING, 1736}, {IDC_ADV_ROTATE, 1702},
                               {IDC_ADV_MIRROR, 1711},   {IDC_ADV_DENSITY, 1456},      {IDC_ADV_DEFAULTS, 2005}};

// Only these three counts block negative in NegativeBlockedByLayout and pick the tip in TipText.
// OnInitDialog uses a broader test: any count above 1 except kPoster.
bool IsSmallNup(short multipleUp) { return multipleUp == 2 || multipleUp == 4 || multipleUp == 9; }

// A private 16-bit setting, or `fallback` when it cannot be read.
short ReadShort(const SettingsAccess* settings, const char* name, short fallback) {
    // The value is used only when GetPrivateValue reports S_OK, so the zero start never reaches
    // the caller.
    short value = 0;
    return GetPrivateValue(settings, name, &value, sizeof value) == S_OK ? value : fallback;
}

} // namespace

// Indexes a 2x2x2 table by negative, rotate and mirror. Any flag outside 0..1 gives the plain
// picture instead of reading outside the table. For example, negative 1, rotate 0, mirror 1 picks
// IDB_ADV_NM.
UINT AdvancedDialog::PreviewBitmapId(int negative, int rotate, int mirror) {
    if (negative < 0 || negative > 1 || rotate < 0 || rotate > 1 || mirror < 0 || mirror > 1) {
        return IDB_ADV_PLAIN;
    }
    static constexpr UINT kBitmaps[2][2][2] = {{{IDB_ADV_PLAIN, IDB_ADV_M}, {IDB_ADV_R, IDB_ADV_RM}},
                                               {{IDB_ADV_N, IDB_ADV_NM}, {IDB_ADV_NR, IDB_ADV_NRM}}};
    return kBitmaps[negative][rotate][mirror];
}

// Without a context the settings are not read, and full zoom is assumed, so zoom blocks nothing.
short AdvancedDialog::Zoom() const { return Context() != nullptr ? Get(Settings()->privatePart, priv::Zoom) : kFullZoom; }

// Falls back to one page per sheet when there is no context.
short AdvancedDialog::MultipleUp() const {
    return Context() != nullptr ? Get(Settings()->privatePart, priv::MultipleUp) : 1;
}

// MultipleUp 4, or zoom 80, blocks negative; MultipleUp 1 at zoom 100 does not.
bool AdvancedDialog::NegativeBlockedByLayout() const { return IsSmallNup(MultipleUp()) || Zoom() != kFullZoom; }

void AdvancedDialog::ShowIcon(int id, bool shown) const {
    if (HWND icon = Item(id)) {
        ShowWindow(icon, shown ? SW_SHOW : SW_HIDE);
    }
}

void AdvancedDialog::SetDensityPosition(int position) const {
    if (densitySlider_.Window() != nullptr) {
        SendMessageW(densitySlider_.Window(), TBM_SETPOS, TRUE, position);
    }
}

// Without a slider window the member density_ stands in, so OnOk still gets a value.
int AdvancedDialog::DensityPosition() const {
    return densitySlider_.Window() != nullptr
               ? static_cast<int>(SendMessageW(densitySlider_.Window(), TBM_GETPOS, 0, 0))
               : density_;
}

// Values that cannot be read default to off for the flags and to 1 for density.
void AdvancedDialog::ReadSettings() {
    const SettingsAccess* settings = Settings();
    negative_ = ReadShort(settings, "Negative", 0);
    tonerSaving_ = ReadShort(settings, "TonerSavingMode", 0);
    mirror_ = ReadShort(settings, "Mirror", 0);
    rotate_ = ReadShort(settings, "Rotate180", 0);
    density_ = ReadShort(settings, "Thickness", 1);
}

BOOL AdvancedDialog::OnInitDialog() {
    HWND dialog = Window();
    SetTitle(IDS_ADV_TITLE);
    for (const ItemText& item : kTexts) {
        SetItemText(item.id, item.stringId);
    }
    SetFocus(Item(IDC_ADV_NEGATIVE));
    ShowInfoIcon(dialog, IDC_ADV_TONER_ICON, BitmapLibrary());
    ShowInfoIcon(dialog, IDC_ADV_NEGATIVE_ICON, BitmapLibrary());
    tonerTip_ = CreateTooltip(dialog, IDC_ADV_TONER_ICON, LanguageLibrary());
    negativeTip_ = CreateTooltip(dialog, IDC_ADV_NEGATIVE_ICON, LanguageLibrary());
    // Must run before the boxes below are set from the members.
    ReadSettings();

    tonerBox_.Attach(dialog, IDC_ADV_TONER_SAVING);
    negativeBox_.Attach(dialog, IDC_ADV_NEGATIVE);
    rotateBox_.Attach(dialog, IDC_ADV_ROTATE);
    mirrorBox_.Attach(dialog, IDC_ADV_MIRROR);
    densitySlider_.Attach(dialog, IDC_ADV_DENSITY);
    if (densitySlider_.Window() != nullptr) {
        // The range is set before any position so that positions inside it, 0 to 2 by default, are
        // accepted.
        SendMessageW(densitySlider_.Window(), TBM_SETRANGE, TRUE, MAKELPARAM(densityMinimum_, densityMaximum_));
    }
    // A stored density outside the range leaves the slider position untouched, while density_
    // keeps the stored value.
    if (density_ >= densityMinimum_ && density_ <= densityMaximum_) {
        SetDensityPosition(density_);
    }

    if (negative_) {
        negativeBox_.SetCheck(TRUE);
        tonerBox_.SetCheck(FALSE);
        tonerBox_.Enable(FALSE);
        ShowIcon(IDC_ADV_NEGATIVE_ICON, true);
    }
    rotateBox_.SetCheck(rotate_ != 0);
    bool tonerIconShown = false;
    // This block runs after the negative one, so if both flags were stored, toner saving wins the
    // boxes. The negative box is cleared and disabled, but negative_ stays 1 unless the layout
    // test below clears it. The slider is disabled and shown at 0.
    if (tonerSaving_) {
        tonerBox_.SetCheck(TRUE);
        negativeBox_.SetCheck(FALSE);
        negativeBox_.Enable(FALSE);
        ShowIcon(IDC_ADV_TONER_ICON, true);
        tonerIconShown = true;
        densitySlider_.Enable(FALSE);
        SetDensityPosition(0);
    }
    mirrorBox_.SetCheck(mirror_ != 0);
    const short multipleUp = MultipleUp();
    // When the layout blocks negative, the toner icon is shown because its tip explains the zoom
    // or pages-per-sheet block. negative_ is forced to 0 so that OK stores negative as off.
    if (Zoom() != kFullZoom || (multipleUp > 1 && multipleUp != kPoster)) {
        negativeBox_.SetCheck(FALSE);
        negativeBox_.Enable(FALSE);
        ShowIcon(IDC_ADV_TONER_ICON, true);
        negative_ = 0;
    } else if (!tonerIconShown) {
        ShowIcon(IDC_ADV_TONER_ICON, false);
    }
    return FALSE; // the focus is set
}

void AdvancedDialog::OnTonerSaving() {
    // Toggles between 0 and 1 whatever the box shows.
    tonerSaving_ = tonerSaving_ ? 0 : 1;
    if (tonerSaving_) {
        negative_ = 0;
        negativeBox_.SetCheck(FALSE);
        negativeBox_.Enable(FALSE);
        ShowIcon(IDC_ADV_TONER_ICON, true);
        // density_ is left as it was, but OnOk stores the slider position, so OK with toner saving
        // on stores Thickness 0.
        densitySlider_.Enable(FALSE);
        SetDensityPosition(0);
    } else {
        // Negative is re-enabled only if the layout allows it. The slider and density_ go back to
        // 1, not to their earlier value.
        bool blocked = NegativeBlockedByLayout();
        negativeBox_.Enable(!blocked);
        ShowIcon(IDC_ADV_TONER_ICON, blocked);
        densitySlider_.Enable(TRUE);
        SetDensityPosition(1);
        density_ = 1;
    }
    Changed();
}

void AdvancedDialog::OnNegative() {
    // Turning negative on clears and disables toner saving; turning it off re-enables the toner
    // box unconditionally.
    negative_ = negative_ ? 0 : 1;
    if (negative_) {
        tonerSaving_ = 0;
        tonerBox_.SetCheck(FALSE);
        tonerBox_.Enable(FALSE);
        ShowIcon(IDC_ADV_NEGATIVE_ICON, true);
    } else {
        tonerBox_.Enable(TRUE);
        ShowIcon(IDC_ADV_NEGATIVE_ICON, false);
    }
    Changed();
}

// Codes from TB_LINEUP to TB_PAGEDOWN read the slider's new position. Drag codes use the given
// position and return early when it is unchanged. Any other code, such as TB_ENDTRACK, returns
// without calling Changed.
void AdvancedDialog::OnDensity(int code, int position) {
    if (code >= TB_LINEUP && code <= TB_PAGEDOWN) {
        density_ = static_cast<short>(DensityPosition());
    } else if (code == TB_THUMBPOSITION || code == TB_THUMBTRACK) {
        if (position == density_) {
            return;
        }
        density_ = static_cast<short>(position);
    } else {
        return;
    }
    Changed();
}

// Resets members and controls to all off and density 1. Negative still obeys the layout block, and
// nothing is stored until OK.
void AdvancedDialog::OnDefaults() {
    density_ = 1;
    tonerSaving_ = rotate_ = mirror_ = negative_ = 0;
    for (CRadioCtl* box : {&tonerBox_, &negativeBox_, &rotateBox_, &mirrorBox_}) {
        box->SetCheck(FALSE);
    }
    SetDensityPosition(1);
    densitySlider_.Enable(TRUE);
    ShowIcon(IDC_ADV_NEGATIVE_ICON, false);
    tonerBox_.Enable(TRUE);
    bool blocked = NegativeBlockedByLayout();
    negativeBox_.Enable(!blocked);
    ShowIcon(IDC_ADV_TONER_ICON, blocked);
    Changed();
    SetFocus(Item(IDC_ADV_DEFAULTS));
}

// Thickness comes from the slider through DensityPosition, not from density_. Rotate, mirror and
// thickness are stored as named private values; negative and toner saving go through typed Set
// fields. Without settings nothing is stored, but the dialog still closes.
void AdvancedDialog::OnOk() {
    SettingsAccess* settings = Settings();
    if (settings != nullptr) {
        short thickness = static_cast<short>(DensityPosition());
        SetPrivateValue(settings, "Rotate180", &rotate_, sizeof rotate_);
        SetPrivateValue(settings, "Mirror", &mirror_, sizeof mirror_);
        SetPrivateValue(settings, "Thickness", &thickness, sizeof thickness);
        Set(settings->privatePart, priv::Negative, negative_);
        Set(settings->privatePart, priv::TonerSavingMode, tonerSaving_);
    }
    InvalidateRect(Item(IDC_ADV_PREVIEW), nullptr, TRUE);
    EndDialog(Window(), 0);
}

// PSM_CHANGED lets the owning property sheet mark that changes are pending. With no owner, only
// the preview repaints.
void AdvancedDialog::Changed() const {
    InvalidateRect(Item(IDC_ADV_PREVIEW), nullptr, TRUE);
    if (HWND owner = GetWindow(Window(), GW_OWNER)) {
        SendMessageW(owner, PSM_CHANGED, reinterpret_cast<WPARAM>(Window()), 0);
    }
}

// Only button clicks are handled; any other notification returns FALSE so default handling runs.
BOOL AdvancedDialog::OnCommand(int id, int code, HWND) {
    if (code != BN_CLICKED) {
        return FALSE;
    }
    switch (id) {
    case IDC_ADV_TONER_SAVING:
        OnTonerSaving();
        return TRUE;
    case IDC_ADV_NEGATIVE:
        OnNegative();
        return TRUE;
    case IDC_ADV_ROTATE:
        rotate_ = rotate_ ? 0 : 1;
        Changed();
        return TRUE;
    case IDC_ADV_MIRROR:
        mirror_ = mirror_ ? 0 : 1;
        Changed();
        return TRUE;
    case IDC_ADV_DEFAULTS:
        OnDefaults();
        return TRUE;
    case IDOK:
        OnOk();
        return TRUE;
    case IDCANCEL:
        EndDialog(Window(), 0); // nothing reaches the device mode
        return TRUE;
    default:
        return FALSE;
    }
}

// Later checks overwrite earlier ones. The toner tip is replaced by the zoom tip, with the toner
// text appended if toner saving is stored or ticked. That is replaced in turn by the
// pages-per-sheet tip, with the toner text appended only if ticked. For example, zoom 80,
// MultipleUp 4 and toner ticked gives the pages-per-sheet tip, then "and", then the toner tip. Any
// other icon id gives an empty tip.
std::u16string AdvancedDialog::TipText(int iconId) const {
    auto text = [&](UINT id) { return LoadResText(LanguageLibrary(), id, kTextChars); };
    const bool tonerTicked = IsDlgButtonChecked(Window(), IDC_ADV_TONER_SAVING) == BST_CHECKED;
    std::u16string tip;
    if (iconId == IDC_ADV_TONER_ICON) {
        const bool tonerSet = Context() != nullptr && Get(Settings()->privatePart, priv::TonerSavingMode) != 0;
        if (tonerTicked) {
            tip = text(IDS_TIP_TONER_SAVING);
        }
        if (Zoom() != kFullZoom) {
            tip = text(IDS_TIP_ZOOM);
            if (tonerSet || tonerTicked) {
                tip += text(IDS_TIP_AND) + text(IDS_TIP_TONER_SAVING);
            }
        }
        if (IsSmallNup(MultipleUp())) {
            tip = text(IDS_TIP_NUP);
            if (tonerTicked) {
                tip += text(IDS_TIP_AND) + text(IDS_TIP_TONER_SAVING);
            }
        }
    } else if (iconId == IDC_ADV_NEGATIVE_ICON) {
        const bool negativeSet = Context() != nullptr && Get(Settings()->privatePart, priv::Negative) != 0;
        if (negativeSet || IsDlgButtonChecked(Window(), IDC_ADV_NEGATIVE) == BST_CHECKED) {
            tip = text(IDS_TIP_NEGATIVE);
        }
    }
    return tip;
}

BOOL AdvancedDialog::OnNotify(NMHDR* header, LRESULT& result) {
    if (header->code != TTN_GETDISPINFOW) {
        return FALSE;
    }
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    // tipText_ is a member because lpszText must keep pointing at valid text after this handler
    // returns.
    tipText_ = TipText(GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)));
    info->lpszText = tipText_.data();
    result = 0;
    return TRUE;
}

// The background is filled first, so the area is cleared even when the bitmap cannot be decoded.
// The picture is drawn at its natural size from the top-left corner. Density 0 is used while toner
// saving is on, and the bitmap is removed from the platform cache afterwards.
void AdvancedDialog::DrawPreview(const DRAWITEMSTRUCT& item) const {
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_3DFACE));
    HBITMAP picture = LoadBitmapW(BitmapLibrary(), MAKEINTRESOURCEW(PreviewBitmapId()));
    std::shared_ptr<platform::DecodedBitmap> bits = platform::LookupBitmap(picture);
    if (!bits) {
        return;
    }
    RECT place{item.rcItem.left, item.rcItem.top, item.rcItem.left + bits->width, item.rcItem.top + bits->height};
    DrawAdjustedBitmap(item.hDC, picture, place, tonerSaving_ ? 0 : density_);
    platform::RemoveBitmap(picture);
}

// WM_MOUSEMOVE refreshes both tooltips but returns FALSE, so default processing still runs.
BOOL AdvancedDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& answer) {
    switch (message) {
    case WM_HSCROLL:
        if (reinterpret_cast<HWND>(lParam) == densitySlider_.Window() && densitySlider_.Window() != nullptr) {
            // The thumb position arrives in the high word and is cast to short before OnDensity
            // compares it with density_.
            OnDensity(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
            answer = TRUE;
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item == nullptr || item->CtlID != IDC_ADV_PREVIEW) {
            return FALSE;
        }
        DrawPreview(*item);
        answer = TRUE;
        return TRUE;
    }
    case WM_HELP:
        ShowControlHelp(Window(), lParam, kHelp);
        answer = TRUE;
        return TRUE;
    case WM_MOUSEMOVE:
        RefreshTooltip(Window(), tonerTip_, IDC_ADV_TONER_ICON);
        RefreshTooltip(Window(), negativeTip_, IDC_ADV_NEGATIVE_ICON);
        return FALSE;
    default:
        return FALSE;
    }
}

// Always returns 0; the dialog's results reach the caller only through the settings.
INT_PTR OpenAdvancedDialog(HWND owner, UI_CONTEXT* context) {
    OpenPageDialog(owner, context, IDD_ADVANCED, AdvancedDialogProc);
    return 0;
}
