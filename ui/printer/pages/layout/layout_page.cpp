/*
 * Runs the Layout property page: orientation, pages per sheet, page order, border, zoom, and a
 * button that opens the advanced dialog. Each handler stores its value through the settings
 * (public orientation, named private values, or the typed Zoom field). It then renames the
 * favorite through MarkUntitled, repaints the preview and calls SendChanged. Refresh reads the
 * settings back into the controls on init, and on activation when the context's snapshotPage names
 * another page. ApplyControlState and EnableZoomField decide which controls are usable from the
 * pages-per-sheet value and the negative flag. Rules from the layout_rules helpers decide which
 * combinations are accepted.
 */
#include "pages/layout/layout_page.h"

#include "devmode/devmode_layout.h"
#include "model/process_state.h"
#include "model/public_values.h"
#include "model/res_string.h"
#include "pages/layout/layout_preview.h"
#include "pages/layout/layout_rules.h"
#include "pages/layout/advanced_dialog.h"
#include "pages/basic/basic_page.h"
#include "pages/framework/library_bitmap.h"
#include "pages/framework/page_bitmaps.h"
#include "pages/framework/page_help.h"
#include "pages/framework/page_items.h"
#include "pages/framework/page_messages.h"
#include "pages/framework/page_tooltips.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/tooltips.h"
#include "plugin/ui_context.h"
#include "resources/printprops_ids.h"

using namespace devmode;
using namespace printprops;

namespace {

// Character limit for every resource string loaded on this page.
constexpr int kTextChars = 260;
// MarkUntitled keeps at most this many characters of the untitled name.
constexpr std::size_t kUntitledChars = 23;
constexpr short kFullZoom = 100;
// Page-wide help topic passed to ShowHelp on PSN_HELP.
constexpr int kLayoutPageHelp = 506;

struct ItemText {
    int id;
    UINT stringId;
};
constexpr ItemText kTexts[] = {
    {IDC_LAYOUT_ORIENTATION_LABEL, IDS_LAYOUT_ORIENTATION}, {IDC_LAYOUT_ORDER_LABEL, IDS_LAYOUT_ORDER},
    {IDC_LAYOUT_PAGES_LABEL, IDS_LAYOUT_PAGES},             {IDC_LAYOUT_BORDER_LABEL, IDS_LAYOUT_BORDER},
    {IDC_LAYOUT_ZOOM_LABEL, IDS_LAYOUT_ZOOM},               {IDC_LAYOUT_ORDER_GROUP, IDS_LAYOUT_ORDER_GROUP},
    {IDC_LAYOUT_LANDSCAPE, IDS_LAYOUT_LANDSCAPE},           {IDC_LAYOUT_PORTRAIT, IDS_LAYOUT_PORTRAIT},
    {IDC_LAYOUT_ADVANCED, IDS_LAYOUT_ADVANCED},             {IDC_PAGE_DEFAULTS, IDS_DEFAULTS}};

constexpr HelpTopic kHelp[] = {{IDC_LAYOUT_PAGES, 1172},    {IDC_LAYOUT_BORDER, 1172},   {IDC_LAYOUT_ORDER, 1172},
                               {IDC_LAYOUT_ZOOM, 1172},     {IDC_LAYOUT_LANDSCAPE, 1165}, {IDC_LAYOUT_PORTRAIT, 1165},
                               {IDC_LAYOUT_ADVANCED, 1125}, {IDC_PAGE_DEFAULTS, 2004}};

// Controls the user may not touch without the right to change the settings.
constexpr int kGuarded[] = {IDC_LAYOUT_GROUP, IDC_LAYOUT_PAGES_LABEL, IDC_LAYOUT_ORDER_GROUP, IDC_LAYOUT_PAGES,
                            IDC_LAYOUT_ZOOM,  IDC_PAGE_DEFAULTS,      IDC_LAYOUT_SPARE};

// Each entry's data equals its position, which OnBorder relies on because it stores the list
// position as PageBorder.
constexpr ListEntry kBorders[] = {{IDS_BORDER_NONE, 0}, {IDS_BORDER_THIN, 1}};

// Clears the combo first, so refilling never duplicates entries. Each entry's data is attached at
// the index CB_ADDSTRING returns rather than at an assumed position.
void FillList(const CCtlWnd& list, HINSTANCE library, std::span<const ListEntry> entries) {
    HWND combo = list.Window();
    if (combo == nullptr)
        return;
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const ListEntry& entry : entries) {
        std::u16string text = LoadResText(library, entry.textId, kTextChars);
        LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), entry.data);
    }
}

// Returns -1 both when the control is missing and when nothing is selected.
int Selection(const CCtlWnd& list) {
    return list.Window() != nullptr ? static_cast<int>(SendMessageW(list.Window(), CB_GETCURSEL, 0, 0)) : -1;
}

void Select(const CCtlWnd& list, int index) {
    if (list.Window() != nullptr)
        SendMessageW(list.Window(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

} // namespace

// Returns the fallback when there are no settings or the read fails. For example,
// Private("MultipleUp", 1) gives 1 without settings.
short LayoutPage::Private(const char* name, short fallback) const {
    short value = fallback;
    if (Settings() == nullptr || FAILED(GetPrivateValue(Settings(), name, &value, sizeof value)))
        return fallback;
    return value;
}

// Full zoom stands in when there are no settings.
short LayoutPage::Zoom() const { return Settings() != nullptr ? Get(Settings()->privatePart, priv::Zoom) : kFullZoom; }

void LayoutPage::SetZoom(short zoom) const {
    if (Settings() != nullptr)
        Set(Settings()->privatePart, priv::Zoom, zoom);
}

// Every stored change renames the favorite to the untitled name, cut to kUntitledChars.
void LayoutPage::MarkUntitled() const {
    if (Settings() != nullptr)
        Set(Settings()->privatePart, priv::FavoriteName, UntitledNameOr(Context()).substr(0, kUntitledChars));
}

void LayoutPage::Repaint(int id) const {
    if (HWND item = Item(id))
        InvalidateRect(item, nullptr, TRUE);
}

// kNoPicture, with no settings, makes DrawPreview draw nothing.
int LayoutPage::PreviewBitmapId() const {
    return Settings() != nullptr ? SheetPreviewBitmap(ReadSheetPreviewSettings(*Settings())) : kNoPicture;
}

// The order entries depend on both pages per sheet and orientation. Orientation starts as portrait
// in case the public value cannot be read.
void LayoutPage::FillOrderList(int multipleUp) const {
    SHORT orientation = DMORIENT_PORTRAIT;
    GetPublicValue(Settings(), DM_ORIENTATION, &orientation);
    std::vector<ComboIdRow> rows;
    for (const ListEntry& entry : OrderEntries(multipleUp, orientation))
        rows.push_back({static_cast<int>(entry.textId), 0, entry.data});
    FillComboFromIds(Window(), LanguageLibrary(), rows);
}

// Data with no matching item leaves the current selection as it is.
void LayoutPage::SelectByData(const CCtlWnd& list, int data) const {
    const int index = list.FindItemByData(data);
    if (index >= 0)
        Select(list, index);
}

// The info icon shows only while the field is disabled, so its tip can explain why.
void LayoutPage::EnableZoomField(bool on) {
    zoomField_.Enable(on);
    if (HWND icon = Item(IDC_LAYOUT_ZOOM_ICON))
        ShowWindow(icon, on ? SW_HIDE : SW_SHOW);
    // A disabled field shows 100; the zoom itself stays.
    if (on)
        zoomField_.SetInt(Zoom());
    else
        zoomField_.SetInt(kFullZoom);
}

// For layouts with order and border, those lists are enabled and zoom is always disabled.
// Otherwise only the border list is moved to its first entry, leaving the stored PageBorder
// unchanged. Zoom is then enabled unless the layout is poster or negative is set.
void LayoutPage::ApplyControlState(int multipleUp) {
    const bool orderAndBorder = UsesOrderAndBorder(multipleUp);
    static constexpr int kOrderAndBorder[] = {IDC_LAYOUT_ORDER, IDC_LAYOUT_ORDER_GROUP, IDC_LAYOUT_BORDER,
                                              IDC_LAYOUT_ORDER_LABEL};
    EnableItems(Window(), kOrderAndBorder, orderAndBorder);
    if (orderAndBorder) {
        EnableZoomField(false);
        return;
    }
    Select(borderList_, 0);
    EnableZoomField(multipleUp != kPoster && Private("Negative", 0) == 0);
}

void LayoutPage::Refresh() {
    const short multipleUp = Private("MultipleUp", 1);
    SelectByData(pagesList_, multipleUp);
    SelectByData(orderList_, Private("PageOrder", 0));
    SelectByData(borderList_, Private("PageBorder", 0));
    SHORT orientation = DMORIENT_PORTRAIT;
    GetPublicValue(Settings(), DM_ORIENTATION, &orientation);
    orientationGroup_.Select(orientation == DMORIENT_LANDSCAPE ? IDC_LAYOUT_LANDSCAPE : IDC_LAYOUT_PORTRAIT);
    ApplyControlState(multipleUp);
    // Overrides the zoom decision made by ApplyControlState, so IsZoomEditable has the last word.
    EnableZoomField(IsZoomEditable(multipleUp, Private("Negative", 0)));
}

void LayoutPage::ShowLayoutWarning(UINT textId) const {
    std::u16string text = LoadResText(LanguageLibrary(), textId, kTextChars);
    std::u16string caption = LoadResText(LanguageLibrary(), IDS_CONFLICT_CAPTION, kTextChars);
    UINT style = MB_OK | MB_ICONWARNING;
    // Right-to-left user interfaces get reading-order and alignment flags on the message box.
    if (IsRightToLeft())
        style |= MB_RTLREADING | MB_RIGHT;
    MessageBoxW(Window(), text.c_str(), caption.c_str(), style);
}

BOOL LayoutPage::OnInitDialog() {
    HWND dialog = Window();
    SetTitle(IDS_LAYOUT_TITLE);
    for (const ItemText& item : kTexts)
        SetItemText(item.id, item.stringId);
    for (auto [id, bitmap] : {std::pair{IDC_LAYOUT_PORTRAIT_PICTURE, IDB_PORTRAIT},
                              std::pair{IDC_LAYOUT_LANDSCAPE_PICTURE, IDB_LANDSCAPE}}) {
        if (HWND picture = Item(id)) {
            HBITMAP image = LoadBitmapW(BitmapLibrary(), MAKEINTRESOURCEW(bitmap));
            if (image != nullptr)
                SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image));
        }
    }
    zoomField_.Attach(dialog, IDC_LAYOUT_ZOOM);
    pagesList_.Attach(dialog, IDC_LAYOUT_PAGES);
    orderList_.Attach(dialog, IDC_LAYOUT_ORDER);
    borderList_.Attach(dialog, IDC_LAYOUT_BORDER);
    landscape_.Attach(dialog, IDC_LAYOUT_LANDSCAPE);
    portrait_.Attach(dialog, IDC_LAYOUT_PORTRAIT);
    orientationGroup_.Attach(dialog, IDC_LAYOUT_PORTRAIT);
    // Dependents are added only once, so a repeated init does not register the buttons twice.
    if (orientationGroup_.Dependents().empty()) {
        orientationGroup_.AddDependent(&landscape_);
        orientationGroup_.AddDependent(&portrait_);
    }
    // Portrait is a placeholder until Refresh selects the stored orientation.
    orientationGroup_.Select(IDC_LAYOUT_PORTRAIT);
    NumberRange range;
    range.maximum = 400.0f;
    range.minimum = 24.99999f;
    // The field accepts whole numbers of up to three digits within the range; the minimum sits
    // just under 25.
    zoomField_.SetRange(range);
    zoomField_.SetDecimals(0);
    zoomField_.SetMaxLength(3);

    FillList(pagesList_, LanguageLibrary(), PagesPerSheetEntries());
    const short multipleUp = Private("MultipleUp", 1);
    FillOrderList(multipleUp);
    // The order list is preselected only for 2, 4 or 9 pages; std::max turns a not-found -1 into
    // the first entry.
    if (multipleUp == 2 || multipleUp == 4 || multipleUp == 9)
        Select(orderList_, std::max(OrderPosition(multipleUp, Private("PageOrder", 0)), 0));
    FillList(borderList_, LanguageLibrary(), kBorders);
    ShowInfoIcon(dialog, IDC_LAYOUT_ZOOM_ICON, BitmapLibrary());
    // A tooltip is created only when none exists or the old window is gone.
    if (zoomTip_ == nullptr || !IsWindow(zoomTip_))
        zoomTip_ = CreateTooltip(dialog, IDC_LAYOUT_ZOOM_ICON, LanguageLibrary());
    // Runs last so that stored values replace the placeholders set above.
    Refresh();
    return TRUE;
}

void LayoutPage::OnLandscape() { OnOrientation(DMORIENT_LANDSCAPE); }

void LayoutPage::OnPortrait() { OnOrientation(DMORIENT_PORTRAIT); }

void LayoutPage::OnOrientation(int orientation) {
    // The radio button moves before the rule check. If ChooseOrientation refuses, nothing is
    // marked, repainted or reported as changed.
    orientationGroup_.Select(orientation == DMORIENT_LANDSCAPE ? IDC_LAYOUT_LANDSCAPE : IDC_LAYOUT_PORTRAIT);
    if (Settings() == nullptr || !ChooseOrientation(*Settings(), orientation))
        return;
    for (int id : {IDC_LAYOUT_ORDER, IDC_LAYOUT_PREVIEW, IDC_LAYOUT_PAGES})
        Repaint(id);
    MarkUntitled();
    SendChanged();
    // Only the 2-up order list is refilled, because its entries depend on orientation.
    if (Private("MultipleUp", 1) == 2) {
        // The two orders read differently across the sheet.
        FillOrderList(2);
        Repaint(IDC_LAYOUT_PREVIEW);
    }
}

// ChoosePagesPerSheet decides whether the choice is accepted. A non-negative duplexAvailable is
// copied into the Basic page's state, which GetPageStateOf gets or creates for this thread.
// current is read after the decision, so the handlers below see the stored value.
void LayoutPage::OnPagesPerSheet() {
    if (Settings() == nullptr)
        return;
    const int value = PagesPerSheetAt(Selection(pagesList_));
    const PagesPerSheetResult result = ChoosePagesPerSheet(*Settings(), value);
    if (result.duplexAvailable >= 0) {
        if (auto* basic = GetPageStateOf<BasicPage>(PageSlot::Basic))
            basic->duplexAvailable = result.duplexAvailable;
    }
    const short current = Private("MultipleUp", 1);
    switch (result.outcome) {
    // Besides showing the conflict, this case refreshes the lists and controls and reports a
    // change.
    case PagesPerSheetOutcome::PosterDuplex:
        if (LanguageLibrary() != nullptr)
            ShowPosterDuplexConflict(Window(), Context());
        FillOrderList(current);
        ApplyControlState(current);
        SelectByData(borderList_, Private("PageBorder", 0));
        MarkUntitled();
        Repaint(IDC_LAYOUT_ORDER);
        Repaint(IDC_LAYOUT_PREVIEW);
        SendChanged();
        break;
    case PagesPerSheetOutcome::PosterWatermark:
        if (LanguageLibrary() != nullptr)
            ShowWatermarkConflict(Window(), 1, Context());
        break;
    case PagesPerSheetOutcome::Negative:
    case PagesPerSheetOutcome::Zoom:
        ShowLayoutWarning(result.messageId);
        break;
    case PagesPerSheetOutcome::Accepted:
        // Single page or poster moves the border list back to its first entry.
        if (current == 1 || current == kPoster)
            Select(borderList_, 0);
        FillOrderList(current);
        ApplyControlState(current);
        MarkUntitled();
        Repaint(IDC_LAYOUT_ORDER);
        Repaint(IDC_LAYOUT_PREVIEW);
        SendChanged();
        break;
    case PagesPerSheetOutcome::Unchanged:
    case PagesPerSheetOutcome::Failed:
        break;
    }
    // The list shows what is in force, also after a refusal.
    Select(pagesList_, PagesPerSheetPosition(current));
}

// For 2-up the list position itself is stored as PageOrder; for other layouts the item's data is
// stored. For example, 2-up position 1 stores 1. Nothing happens with no selection or an unchanged
// order.
void LayoutPage::OnOrder() {
    const int multipleUp = Private("MultipleUp", 1);
    const int position = Selection(orderList_);
    if (position < 0)
        return;
    const int order = multipleUp == 2 ? position
                                      : static_cast<int>(SendMessageW(orderList_.Window(), CB_GETITEMDATA,
                                                                      static_cast<WPARAM>(position), 0));
    if (order == Private("PageOrder", 0))
        return;
    const short value = static_cast<short>(order);
    if (FAILED(SetPrivateValue(Settings(), "PageOrder", &value, sizeof value)))
        return;
    MarkUntitled();
    Repaint(IDC_LAYOUT_PREVIEW);
    SendChanged();
}

// The position is stored as PageBorder directly, which matches kBorders whose data equals its
// position.
void LayoutPage::OnBorder() {
    const int position = Selection(borderList_);
    if (position < 0 || position == Private("PageBorder", 0))
        return;
    const short value = static_cast<short>(position);
    if (FAILED(SetPrivateValue(Settings(), "PageBorder", &value, sizeof value)))
        return;
    MarkUntitled();
    Repaint(IDC_LAYOUT_PREVIEW);
    SendChanged();
}

// Stores zoom while typing, but only for a complete value inside the range that differs from the
// current one. For example, typing 1, 15 and then 150 skips 1 and 15 as below the minimum and
// stores 150. Unlike OnZoomLeave, it does not rename the favorite.
void LayoutPage::OnZoomChange() {
    if (zoomField_.Window() == nullptr || !IsWindowEnabled(zoomField_.Window()) || zoomField_.CheckIntTyping() != 1)
        return;
    const std::u16string text = FieldText(Window(), IDC_LAYOUT_ZOOM);
    int value = 0;
    if (zoomField_.GetInt(text, value) != 1 || value < zoomField_.Range().minimum ||
        value > zoomField_.Range().maximum || value == Zoom())
        return;
    SetZoom(static_cast<short>(value));
    Repaint(IDC_LAYOUT_PREVIEW);
    SendChanged();
}

// After validation the value is stored if it changed. The field is always rewritten with the
// parsed number so its text matches the stored value.
void LayoutPage::OnZoomLeave() {
    if (zoomField_.Window() == nullptr || !IsWindowEnabled(zoomField_.Window()) || zoomField_.Validate() != 1)
        return;
    const std::u16string text = FieldText(Window(), IDC_LAYOUT_ZOOM);
    int value = 0;
    if (zoomField_.GetInt(text, value) != 1)
        return;
    if (value != Zoom()) {
        SetZoom(static_cast<short>(value));
        SendChanged();
        MarkUntitled();
        Repaint(IDC_LAYOUT_PREVIEW);
    }
    zoomField_.SetInt(value);
}

// The field is checked only for single-page layouts whose ScaleFlag reads 2. A negative parse
// returns false, which PSN_KILLACTIVE turns into TRUE to keep the page active.
bool LayoutPage::OnLeave() {
    if (Settings() == nullptr || Private("MultipleUp", 1) > 1)
        return true;
    std::int32_t scaleFlag = 0;
    if (FAILED(GetPrivateValue(Settings(), "ScaleFlag", &scaleFlag, sizeof scaleFlag)) || scaleFlag != 2)
        return true;
    const std::u16string text = FieldText(Window(), IDC_LAYOUT_ZOOM);
    const int value = ParseScaleOnLeave(text);
    if (value < 0)
        return false;
    std::int32_t scale = 0;
    GetPrivateValue(Settings(), "ScaleRadio", &scale, sizeof scale);
    if (scale != value) {
        scale = value;
        SetPrivateValue(Settings(), "ScaleRadio", &scale, sizeof scale);
        SendChanged();
    }
    zoomField_.SetInt(value);
    return true;
}

// Runs after the modal dialog closes. Zoom is enabled only when negative is not 1 and one page per
// sheet is set. SendChanged is sent even if the dialog was cancelled.
void LayoutPage::OnAdvanced() {
    OpenAdvancedDialog(Window(), Context());
    EnableZoomField(Private("Negative", 0) != 1 && Private("MultipleUp", 1) <= 1);
    SendChanged();
}

// Resets orientation, pages per sheet, order, border and zoom in both the settings and the
// controls. The negative flag, owned by the advanced dialog, is left alone and still decides
// whether zoom is editable.
void LayoutPage::OnDefaults() {
    orientationGroup_.Select(IDC_LAYOUT_PORTRAIT);
    SetPublicValue(Settings(), DM_ORIENTATION, DMORIENT_PORTRAIT);
    Select(pagesList_, 0);
    const short one = 1;
    const short zero = 0;
    SetPrivateValue(Settings(), "MultipleUp", &one, sizeof one);
    FillOrderList(1);
    ApplyControlState(1);
    SetPrivateValue(Settings(), "PageOrder", &zero, sizeof zero);
    SetPrivateValue(Settings(), "PageBorder", &zero, sizeof zero);
    Select(borderList_, 0);
    SetZoom(kFullZoom);
    EnableZoomField(Private("Negative", 0) <= 0);
    zoomField_.SetInt(kFullZoom);
    if (zoomField_.Window() != nullptr)
        SendMessageW(zoomField_.Window(), EM_SETREADONLY, FALSE, 0);
    Repaint(IDC_LAYOUT_PAGES);
    Repaint(IDC_LAYOUT_PREVIEW);
    SendChanged();
    SetFocus(Item(IDC_PAGE_DEFAULTS));
}

// Both the control id and the notification code must match, so the zoom field can route change and
// focus loss to different handlers.
BOOL LayoutPage::OnCommand(int id, int code, HWND) {
    struct Handler {
        int id;
        int code;
        void (LayoutPage::*run)();
    };
    static constexpr Handler kHandlers[] = {
        {IDC_LAYOUT_LANDSCAPE, BN_CLICKED, &LayoutPage::OnLandscape},
        {IDC_LAYOUT_PORTRAIT, BN_CLICKED, &LayoutPage::OnPortrait},
        {IDC_LAYOUT_PAGES, CBN_SELCHANGE, &LayoutPage::OnPagesPerSheet},
        {IDC_LAYOUT_ORDER, CBN_SELCHANGE, &LayoutPage::OnOrder},
        {IDC_LAYOUT_BORDER, CBN_SELCHANGE, &LayoutPage::OnBorder},
        {IDC_LAYOUT_ZOOM, EN_CHANGE, &LayoutPage::OnZoomChange},
        {IDC_LAYOUT_ZOOM, EN_KILLFOCUS, &LayoutPage::OnZoomLeave},
        {IDC_LAYOUT_ADVANCED, BN_CLICKED, &LayoutPage::OnAdvanced},
        {IDC_PAGE_DEFAULTS, BN_CLICKED, &LayoutPage::OnDefaults},
    };
    for (const Handler& handler : kHandlers) {
        if (handler.id == id && handler.code == code) {
            (this->*handler.run)();
            return TRUE;
        }
    }
    return FALSE;
}

BOOL LayoutPage::OnNotify(NMHDR* header, LRESULT& result) {
    switch (header->code) {
    case PSN_SETACTIVE:
        // A refresh happens only when another page took the snapshot last, so returning to this
        // page picks up their changes.
        if (Context() != nullptr && Context()->snapshotPage != kLayoutPage) {
            Refresh();
            Context()->snapshotPage = kLayoutPage;
        }
        return PrintPage::OnNotify(header, result);
    case PSN_KILLACTIVE:
        // A result of TRUE keeps the user on this page when OnLeave rejects the zoom text.
        result = OnLeave() ? FALSE : TRUE;
        return TRUE;
    case PSN_RESET:
        if (Context() != nullptr)
            Context()->changed = 0;
        result = 0;
        return TRUE;
    case PSN_HELP:
        ShowHelp(Window(), kLayoutPageHelp);
        result = 1;
        return TRUE;
    case TTN_GETDISPINFOW: {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        // tipText_ is a member because lpszText must point at valid text after this handler
        // returns.
        tipText_ = Settings() != nullptr ? ZoomTipText(LanguageLibrary(), *Settings()) : std::u16string();
        info->lpszText = tipText_.data();
        result = 0;
        return TRUE;
    }
    default:
        return PrintPage::OnNotify(header, result);
    }
}

// Draws the stored layout's picture scaled by the current zoom; kNoPicture or a bitmap that fails
// to load draws nothing.
void LayoutPage::DrawPreview(const DRAWITEMSTRUCT& item) const {
    const int id = PreviewBitmapId();
    if (id == kNoPicture)
        return;
    LibraryBitmap picture(BitmapLibrary(), static_cast<UINT>(id));
    if (picture)
        DrawScaledPage(item.hDC, picture.Handle(), picture.At(item.rcItem), Zoom());
}

BOOL LayoutPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& answer) {
    switch (message) {
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item == nullptr || item->CtlID != IDC_LAYOUT_PREVIEW)
            return FALSE;
        DrawPreview(*item);
        answer = TRUE;
        return TRUE;
    }
    case WM_HELP:
        ShowControlHelp(Window(), lParam, kHelp);
        answer = TRUE;
        return TRUE;
    case WM_SHOWWINDOW:
        // Guarded controls are disabled each time the page is shown without permission; returning
        // FALSE lets default processing continue.
        if (wParam && Context() != nullptr && Context()->noPermission)
            EnableItems(Window(), kGuarded, false);
        return FALSE;
    case WM_MOUSEMOVE:
        RefreshTooltip(Window(), zoomTip_, IDC_LAYOUT_ZOOM_ICON);
        return FALSE;
    default:
        return FALSE;
    }
}
