#include "pages/basic/basic_page.h"

#include <vector>

#include "devmode/devmode_layout.h"
#include "model/default_devmode.h"
#include "model/locale_helpers.h"
#include "model/process_state.h"
#include "model/public_values.h"
#include "model/res_string.h"
#include "pages/basic/basic_rules.h"
#include "pages/basic/favorites.h"
#include "pages/layout/layout_rules.h"
#include "pages/framework/field_text.h"
#include "pages/framework/library_bitmap.h"
#include "pages/framework/page_bitmaps.h"
#include "pages/framework/page_help.h"
#include "pages/framework/page_items.h"
#include "pages/framework/page_messages.h"
#include "pages/framework/paper_index_map.h"
#include "pages/paper/paper_page.h"
#include "pages/framework/page_tooltips.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/tooltips.h"
#include "plugin/ui_context.h"
#include "resources/printprops_ids.h"

using namespace devmode;
using namespace printprops;

namespace {

constexpr int kTextChars = 260;
constexpr int kComboChars = 256;
constexpr int kFavoriteNameLimit = 16;
constexpr int kBasicPageHelp = 500;
constexpr int kCopiesArrowTop = 1000;

struct ItemText {
    int id;
    UINT stringId;
};
constexpr ItemText kTexts[] = {
    {IDC_BASIC_SAVE, IDS_BASIC_SAVE},
    {IDC_BASIC_DELETE, IDS_BASIC_DELETE},
    {IDC_BASIC_COPIES_LABEL, IDS_BASIC_COPIES},
    {IDC_BASIC_COLLATE, IDS_BASIC_COLLATE},
    {IDC_BASIC_QUALITY_600, IDS_BASIC_QUALITY_600},
    {IDC_BASIC_QUALITY_1200, IDS_BASIC_QUALITY_1200},
    {IDC_BASIC_FAVORITES_GROUP, IDS_BASIC_FAVORITES_GROUP},
    {IDC_BASIC_COPIES_GROUP, IDS_BASIC_COPIES_GROUP},
    {IDC_BASIC_DUPLEX_GROUP, IDS_BASIC_DUPLEX_GROUP},
    {IDC_BASIC_REVERSE, IDS_BASIC_REVERSE},
    {IDC_BASIC_NO_DUPLEX, IDS_BASIC_NO_DUPLEX},
    {IDC_BASIC_LONG_EDGE, IDS_BASIC_LONG_EDGE},
    {IDC_BASIC_SHORT_EDGE, IDS_BASIC_SHORT_EDGE},
    {IDC_BASIC_QUALITY_GROUP, IDS_BASIC_QUALITY_GROUP},
    {IDC_PAGE_DEFAULTS, IDS_DEFAULTS},
    {IDC_BASIC_MANUAL_DUPLEX, IDS_BASIC_MANUAL_DUPLEX},
};

constexpr HelpTopic kHelp[] = {
    {IDC_BASIC_FAVORITES, 3091},     {IDC_BASIC_SAVE, 3091},       {IDC_BASIC_DELETE, 3091},
    {IDC_BASIC_NO_DUPLEX, 1109},     {IDC_BASIC_LONG_EDGE, 1109},  {IDC_BASIC_SHORT_EDGE, 1109},
    {IDC_BASIC_MANUAL_DUPLEX, 1109}, {IDC_BASIC_COPIES, 1154},     {IDC_BASIC_COLLATE, 1154},
    {IDC_BASIC_REVERSE, 1154},       {IDC_BASIC_QUALITY_600, 1155}, {IDC_BASIC_QUALITY_1200, 1155},
    {IDC_PAGE_DEFAULTS, 2001}};

// Disabled when the user may not change the settings (the delete button is enabled).
constexpr int kGuarded[] = {IDC_BASIC_SAVE, IDC_BASIC_COPIES_LABEL, IDC_BASIC_COLLATE, 1400, 1028, 1255, 1404,
                            IDC_BASIC_FAVORITES, IDC_PAGE_DEFAULTS};

SHORT Public(SettingsAccess* settings, DWORD bit, SHORT fallback) {
    SHORT value = fallback;
    GetPublicValue(settings, bit, &value);
    return value;
}

bool IsTicked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

} // namespace

std::u16string BasicPage::Untitled() const { return UntitledNameOr(Context()); }

std::u16string BasicPage::FavoriteName() const {
    return Settings() != nullptr ? Get(ConstBytes(Settings()->privatePart), priv::FavoriteName) : std::u16string();
}

std::u16string BasicPage::ComboText() const {
    if (favorites_.Window() == nullptr)
        return {};
    WCHAR text[kComboChars] = {};
    GetWindowTextW(favorites_.Window(), text, kComboChars);
    return text;
}

void BasicPage::ShowComboText(const std::u16string& text) const {
    if (favorites_.Window() == nullptr)
        return;
    SetWindowTextW(favorites_.Window(), text.c_str());
    const auto end = static_cast<WORD>(text.size());
    SendMessageW(favorites_.Window(), CB_SETEDITSEL, 0, MAKELPARAM(end, 0xFFFF));
}

void BasicPage::ShowIcon(int id, bool shown) const {
    if (HWND icon = Item(id))
        ShowWindow(icon, shown ? SW_SHOW : SW_HIDE);
}

void BasicPage::ShowPlainBox(UINT textId, UINT captionId) const {
    const std::u16string text = LoadResText(LanguageLibrary(), textId, kTextChars);
    const std::u16string caption = LoadResText(LanguageLibrary(), captionId, kTextChars);
    MessageBoxW(Window(), text.c_str(), caption.c_str(), MB_OK | (IsRightToLeft() ? MB_RTLREADING | MB_RIGHT : 0));
}

// These two texts are not translated.
void BasicPage::ShowEnglishError(const char16_t* text) const {
    MessageBoxW(Window(), text, u"Error", MB_OK | (IsRightToLeft() ? MB_RTLREADING | MB_RIGHT : 0));
}

void BasicPage::Snapshot() {
    if (!changeWatch || Settings() == nullptr)
        return;
    if (!changeWatch->tracker)
        changeWatch->tracker = std::make_unique<CChangeTracker>(*Settings());
    changeWatch->tracker->Snapshot(*Settings());
}

void BasicPage::MarkUntitled() {
    if (Settings() == nullptr)
        return;
    const std::u16string untitled = Untitled();
    // The settings are untitled even when the combo already says so.
    Set(Settings()->privatePart, priv::FavoriteName, untitled);
    if (ComboText() == untitled)
        return;
    saveButton_.Enable(FALSE);
    deleteButton_.Enable(FALSE);
    ShowComboText(untitled);
    lastFavoriteText_ = untitled;
}

void BasicPage::SetDuplexAvailable(bool on) {
    duplexGroup_.Enable(on);
    manualBox_.Enable(on);
    ShowIcon(IDC_BASIC_MEDIA_ICON, !on);
}

// The Paper page reads the flag into its media list when it shows.
void BasicPage::SetPaperMediaAllowed(int allowed) {
    if (PaperPage* paper = GetPageStateOf<PaperPage>(PageSlot::Paper))
        paper->mediaAllowed = allowed;
}

void BasicPage::ShowDuplexPreview(int duplex, int orientation) {
    duplexPreview_ = DuplexPreviewBitmap(duplex, orientation);
    HWND picture = Item(IDC_BASIC_DUPLEX_PREVIEW);
    if (picture == nullptr)
        return;
    HBITMAP image = LoadBitmapW(BitmapLibrary(), MAKEINTRESOURCEW(duplexPreview_));
    HGDIOBJ old = reinterpret_cast<HGDIOBJ>(
        SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image)));
    if (old != nullptr && old != image)
        DeleteObject(old);
}

int BasicPage::CollatePictureId() const {
    if (Settings() == nullptr)
        return IDB_COLLATE;
    return CollatePicture(Get(ConstBytes(Settings()->publicPart), pub::dmCollate),
                          Get(ConstBytes(Settings()->privatePart), priv::Opposite));
}

void BasicPage::LoadFavoriteList() {
    CFavoriteStore store;
    std::vector<std::u16string> names;
    if (Settings() == nullptr || !LoadFavoriteNames(store, *Settings(), names) || favorites_.Window() == nullptr)
        return;
    SendMessageW(favorites_.Window(), CB_RESETCONTENT, 0, 0);
    for (std::size_t i = 0; i < names.size(); ++i)
        SendMessageW(favorites_.Window(), CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(names[i].c_str()));
    SendMessageW(favorites_.Window(), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void BasicPage::Refresh() {
    SettingsAccess* settings = Settings();
    if (settings == nullptr)
        return;
    const std::u16string untitled = Untitled();
    std::u16string name = FavoriteName();
    int index = -1;
    if (favorites_.Window() != nullptr) {
        const int count = static_cast<int>(SendMessageW(favorites_.Window(), CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count && index < 0; ++i) {
            WCHAR item[kComboChars] = {};
            SendMessageW(favorites_.Window(), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
            if (name == item)
                index = i;
        }
    }
    if (name != untitled)
        ShowComboText(name);
    if (index < 0) {
        Set(settings->privatePart, priv::FavoriteName, untitled);
        ShowComboText(untitled);
    }
    deleteButton_.Enable(index > 0);
    if (index >= 0 && favorites_.Window() != nullptr)
        SendMessageW(favorites_.Window(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);

    SHORT copies = Public(settings, DM_COPIES, 1);
    if (copies < 1)
        copies = 1;
    copiesEdit_.SetInt(copies);
    if (copiesSpin_.Window() != nullptr)
        SendMessageW(copiesSpin_.Window(), UDM_SETPOS, 0, copies);
    qualityGroup_.Select(Get(ConstBytes(settings->publicPart), pub::dmPrintQuality) == 1200 ? IDC_BASIC_QUALITY_1200
                                                                                           : IDC_BASIC_QUALITY_600);
    collateBox_.SetCheck(Public(settings, DM_COLLATE, 0) == 1);
    collateBox_.Enable(TRUE);
    reverseBox_.SetCheck(Public(settings, kOppositeBit, 0) != 0);
    ShowDuplexChoice();
    std::int16_t tray = 0;
    if (SUCCEEDED(GetPrivateValue(settings, "SourceTray", &tray, sizeof tray)))
        SetSourceFromTray(tray, Context());
}

void BasicPage::ShowDuplexChoice() {
    SettingsAccess* settings = Settings();
    duplexAvailable = IsDuplexAvailable(*settings) ? 1 : 0;
    // The manual duplex box shows what is kept, public 5 before the commit or
    // private 5 after it; no radio is checked beside it.
    const SHORT duplex = ShownDuplex(*settings);
    ShowDuplexPreview(duplex, Public(settings, DM_ORIENTATION, 1));
    duplexGroup_.Select(duplex == 2   ? IDC_BASIC_LONG_EDGE
                        : duplex == 3 ? IDC_BASIC_SHORT_EDGE
                        : duplex == kManualDuplex ? kNoDuplexRadio
                                                  : IDC_BASIC_NO_DUPLEX);
    manualBox_.SetCheck(duplex == kManualDuplex);
    SetDuplexAvailable(duplexAvailable != 0);
    reverseBox_.Enable(duplex <= 1);
    ShowIcon(IDC_BASIC_DUPLEX_ICON, duplex > 1);
    SetPaperMediaAllowed(duplex == 1 ? 1 : 0);
}

void BasicPage::Attach() {
    HWND dialog = Window();
    ShowInfoIcon(dialog, IDC_BASIC_MEDIA_ICON, BitmapLibrary());
    ShowInfoIcon(dialog, IDC_BASIC_DUPLEX_ICON, BitmapLibrary());
    mediaTip_ = CreateTooltip(dialog, IDC_BASIC_MEDIA_ICON, LanguageLibrary());
    duplexTip_ = CreateTooltip(dialog, IDC_BASIC_DUPLEX_ICON, LanguageLibrary());

    copiesSpin_.Attach(dialog, IDC_BASIC_COPIES_SPIN);
    copiesEdit_.Attach(dialog, IDC_BASIC_COPIES);
    NumberRange range;
    range.maximum = 999.0001f;
    range.minimum = 0.9999f;
    copiesEdit_.SetRange(range);
    copiesEdit_.SetDecimals(0);
    copiesEdit_.SetMaxLength(3);
    copiesEdit_.AllowNegatives(false);
    copiesSpin_.BindEdit(&copiesEdit_);
    // The arrows only ask: the page steps the field itself and keeps the
    // arrows' position on the copies, inside a range that runs downward as
    // the default one does, so both arrows always ask.
    if (copiesSpin_.Window() != nullptr)
        SendMessageW(copiesSpin_.Window(), UDM_SETRANGE32, kCopiesArrowTop, 0);

    saveButton_.Attach(dialog, IDC_BASIC_SAVE);
    deleteButton_.Attach(dialog, IDC_BASIC_DELETE);
    if (favorites_.Attach(dialog, IDC_BASIC_FAVORITES) != nullptr)
        SendMessageW(favorites_.Window(), CB_LIMITTEXT, kFavoriteNameLimit, 0);

    noDuplex_.Attach(dialog, IDC_BASIC_NO_DUPLEX);
    longEdge_.Attach(dialog, IDC_BASIC_LONG_EDGE);
    shortEdge_.Attach(dialog, IDC_BASIC_SHORT_EDGE);
    manualBox_.Attach(dialog, IDC_BASIC_MANUAL_DUPLEX);
    duplexGroup_.Attach(dialog, IDC_BASIC_NO_DUPLEX);
    quality1200_.Attach(dialog, IDC_BASIC_QUALITY_1200);
    quality600_.Attach(dialog, IDC_BASIC_QUALITY_600);
    qualityGroup_.Attach(dialog, IDC_BASIC_QUALITY_600);
    // The state object outlives the window: its groups are made once.
    if (duplexGroup_.Dependents().empty()) {
        for (CRadioCtl* radio : {&noDuplex_, &longEdge_, &shortEdge_})
            duplexGroup_.AddDependent(radio);
        qualityGroup_.AddDependent(&quality600_);
        qualityGroup_.AddDependent(&quality1200_);
    }
    collateBox_.Attach(dialog, IDC_BASIC_COLLATE);
    reverseBox_.Attach(dialog, IDC_BASIC_REVERSE);

    LoadFavoriteList();
    saveButton_.Enable(FALSE);
    deleteButton_.Enable(FALSE);
    selectionMade_ = false;
    Refresh();
    lastFavoriteText_ = ComboText();
    if (!changeWatch)
        changeWatch = std::make_unique<ChangeWatch>();
}

BOOL BasicPage::OnInitDialog() {
    TellOfDamagedSettings(Sheet(), Context());
    SetTitle(IDS_BASIC_TITLE);
    for (const ItemText& item : kTexts)
        SetItemText(item.id, item.stringId);
    SettingsAccess* settings = Settings();
    if (settings != nullptr) {
        CFavoriteStore store;
        UI_CONTEXT defaults;
        const bool haveDefaults = CopyUiContextDefaults(defaults);
        const std::u16string defaultName =
            haveDefaults ? Get(ConstBytes(defaults.settings.privatePart), priv::FavoriteName) : std::u16string();
        const std::u16string untitled = Untitled();
        const bool stored = haveDefaults && store.Init();
        if (stored)
            NameDefaultFavoriteInLanguage(store, *settings, defaultName, untitled, DefaultFavoriteNamesOfEveryLanguage);
        if (haveDefaults && NamedDefaultButChanged(*settings, defaultName, IsMetricLocale()))
            Set(settings->privatePart, priv::FavoriteName, untitled);
        if (stored)
            StoreMissingFavorites(store, defaults.settings, *settings, untitled);
    }
    Attach();
    if (changeWatch) {
        Snapshot();
        changeWatch->ownerPage = kBasicPage;
    }
    if (Context() != nullptr)
        Context()->snapshotPage = kBasicPage;
    return TRUE;
}

void BasicPage::OnCopiesLeave() {
    SettingsAccess* settings = Settings();
    if (settings == nullptr)
        return;
    const std::u16string text = FieldText(Window(), IDC_BASIC_COPIES);
    int value = 0;
    if (copiesEdit_.GetInt(text, value) != 1)
        value = 0;
    if (value <= 0)
        value = 1;
    copiesEdit_.SetInt(value);
    if (value == Public(settings, DM_COPIES, 1))
        return;
    if (copiesSpin_.Window() != nullptr)
        SendMessageW(copiesSpin_.Window(), UDM_SETPOS, 0, value);
    SetPublicValue(settings, DM_COPIES, static_cast<SHORT>(value));
    collateBox_.Enable(TRUE);
    MarkUntitled();
    SendChanged();
}

void BasicPage::OnCollate() {
    if (Settings() == nullptr || !ToggleCollate(*Settings(), IsTicked(Window(), IDC_BASIC_COLLATE)))
        return;
    collateBox_.SetCheck(Public(Settings(), DM_COLLATE, 0) == 1);
    MarkUntitled();
    SendChanged();
    InvalidateRect(Item(IDC_BASIC_COLLATE_PICTURE), nullptr, TRUE);
}

void BasicPage::OnReverseOrder() {
    SettingsAccess* settings = Settings();
    if (settings == nullptr || !ToggleReverseOrder(*settings, IsTicked(Window(), IDC_BASIC_REVERSE)))
        return;
    const bool reversed = Public(settings, kOppositeBit, 0) != 0;
    reverseBox_.SetCheck(reversed);
    duplexAvailable = IsDuplexAvailable(*settings) ? 1 : 0;
    SetDuplexAvailable(duplexAvailable != 0);
    MarkUntitled();
    SendChanged();
    InvalidateRect(Item(IDC_BASIC_COLLATE_PICTURE), nullptr, TRUE);
}

void BasicPage::OnQuality(int id) {
    SetPublicValue(Settings(), DM_PRINTQUALITY, id == IDC_BASIC_QUALITY_1200 ? 1200 : 600);
    if (IsTicked(Window(), id))
        return;
    qualityGroup_.Select(id);
    MarkUntitled();
    SendChanged();
}

void BasicPage::OnDuplex(int id) {
    SettingsAccess* settings = Settings();
    if (settings == nullptr)
        return;
    const DuplexChoice choice = ChooseDuplex(*settings, id, IsTicked(Window(), IDC_BASIC_MANUAL_DUPLEX));
    if (choice.posterConflict && LanguageLibrary() != nullptr)
        ShowPosterDuplexConflict(Window(), Context());
    if (choice.selectedRadio != 0)
        duplexGroup_.Select(choice.selectedRadio);
    if (choice.manualTicked >= 0)
        CheckDlgButton(Window(), IDC_BASIC_MANUAL_DUPLEX, choice.manualTicked ? BST_CHECKED : BST_UNCHECKED);
    if (choice.reverseEnabled >= 0)
        reverseBox_.Enable(choice.reverseEnabled != 0);
    if (choice.duplexIconShown >= 0)
        ShowIcon(IDC_BASIC_DUPLEX_ICON, choice.duplexIconShown != 0);
    if (choice.preview != 0)
        ShowDuplexPreview(Public(settings, DM_DUPLEX, 1), Public(settings, DM_ORIENTATION, 1));
    if (choice.mediaAllowed >= 0)
        SetPaperMediaAllowed(choice.mediaAllowed);
    if (choice.changed)
        MarkUntitled();
    if (choice.notifySheet)
        SendChanged();
}

void BasicPage::OnDefaults() {
    SettingsAccess* settings = Settings();
    if (settings == nullptr)
        return;
    CFavoriteStore store;
    const std::u16string name = LoadStoredResText(LanguageLibrary(), IDS_DEFAULT_FAVORITE, kTextChars);
    ApplyDefaultFavorite(store, *settings, name, ComboText(), Untitled());
    saveButton_.Enable(FALSE);
    deleteButton_.Enable(FALSE);
    Refresh();
    InvalidateRect(Item(IDC_BASIC_COLLATE_PICTURE), nullptr, TRUE);
    SendChanged();
    SetFocus(Item(IDC_PAGE_DEFAULTS));
}

void BasicPage::ApplyFavorite() {
    selectionMade_ = true;
    SettingsAccess* settings = Settings();
    const int selected =
        favorites_.Window() != nullptr ? static_cast<int>(SendMessageW(favorites_.Window(), CB_GETCURSEL, 0, 0)) : -1;
    if (settings == nullptr || selected < 0) {
        saveButton_.Enable(FALSE);
        return;
    }
    WCHAR item[kComboChars] = {};
    SendMessageW(favorites_.Window(), CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(item));
    const std::u16string name = page_text::Trim(item);
    if (name.empty()) {
        ShowPlainBox(IDS_FAVORITE_NONE_CHOSEN, IDS_FAVORITE_CAPTION);
        return;
    }
    if (name == FavoriteName()) {
        saveButton_.Enable(FALSE);
        if (name == lastFavoriteText_)
            deleteButton_.Enable(TRUE);
        lastFavoriteText_ = name;
    }
    CFavoriteStore store;
    if (!ApplyFavoriteSettings(store, *settings, name, IsMetricLocale())) {
        // A favourite that cannot be taken (gone, or a damaged record) is
        // not offered again; the box names the settings still in force.
        SendMessageW(favorites_.Window(), CB_DELETESTRING, static_cast<WPARAM>(selected), 0);
        favorites_.FitDroppedWidth();
        ShowComboText(FavoriteName());
        ShowPlainBox(IDS_FAVORITE_NOT_LOADED, IDS_FAVORITE_CAPTION);
        return;
    }
    Refresh();
    lastFavoriteText_ = name;
    if (name == LoadResText(LanguageLibrary(), IDS_COUNTRY_PAPER, kTextChars)) {
        SetCountryPaper(*settings, IsMetricLocale(), true);
        deleteButton_.Enable(FALSE);
    }
    saveButton_.Enable(FALSE);
    SendChanged();
    InvalidateRect(Item(IDC_BASIC_COLLATE_PICTURE), nullptr, TRUE);
    Snapshot();
}

void BasicPage::CheckFavoriteName() {
    const std::u16string text = ComboText();
    const std::u16string trimmed = page_text::Trim(text);
    deleteButton_.Enable(FALSE);
    if (trimmed.empty()) {
        // Nothing to save under.
        saveButton_.Enable(FALSE);
        Snapshot();
        return;
    }
    if (!page_text::IsValidName(trimmed)) {
        ShowComboText(page_text::StripForbiddenNameChars(text));
        return;
    }
    if (text == LoadResText(LanguageLibrary(), IDS_COUNTRY_PAPER, kTextChars) || text == Untitled()) {
        saveButton_.Enable(FALSE);
    } else {
        lastFavoriteText_ = text;
        saveButton_.Enable(text.size() <= kFavoriteNameLimit);
    }
    Snapshot();
}

void BasicPage::RestoreFavoriteText() {
    if (ComboText().empty())
        ShowComboText(lastFavoriteText_);
    if (ComboText() == Untitled())
        saveButton_.Enable(FALSE);
}

void BasicPage::CancelFavoriteSelection() {
    std::u16string selected;
    if (favorites_.GetSelectedText(selected) >= 0 &&
        page_text::Trim(selected) == LoadStoredResText(LanguageLibrary(), IDS_DEFAULT_FAVORITE, kTextChars)) {
        saveButton_.Enable(FALSE);
        deleteButton_.Enable(FALSE);
    }
}

void BasicPage::SaveFavorite() {
    SettingsAccess* settings = Settings();
    if (settings == nullptr)
        return;
    const std::u16string name = page_text::Trim(ComboText());
    CFavoriteStore store;
    int count = 0;
    switch (CheckFavoriteSave(store, name, count)) {
    case SaveCheck::Empty:
        ShowPlainBox(IDS_FAVORITE_NOT_LOADED, IDS_WARNING_CAPTION);
        return;
    case SaveCheck::Full:
        ShowPlainBox(IDS_FAVORITES_FULL, IDS_WARNING_CAPTION);
        return;
    case SaveCheck::Failed:
        return;
    case SaveCheck::Overwrite: {
        if (AskYesNo(Window(), IDS_FAVORITE_OVERWRITE) != IDYES)
            return;
        const LRESULT at = SendMessageW(favorites_.Window(), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(name.c_str()));
        if (at != CB_ERR)
            SendMessageW(favorites_.Window(), CB_DELETESTRING, static_cast<WPARAM>(at), 0);
        --count;
        break;
    }
    case SaveCheck::New:
        break;
    }
    if (!SaveFavoriteAs(store, *settings, name))
        return;
    const std::u16string saved = FavoriteName();
    if (favorites_.Window() != nullptr) {
        SendMessageW(favorites_.Window(), CB_INSERTSTRING, static_cast<WPARAM>(count),
                     reinterpret_cast<LPARAM>(saved.c_str()));
        SendMessageW(favorites_.Window(), CB_SETCURSEL, static_cast<WPARAM>(count), 0);
    }
    favorites_.FitDroppedWidth();
    lastFavoriteText_ = saved;
    saveButton_.Enable(FALSE);
    deleteButton_.Enable(TRUE);
    SendChanged();
}

void BasicPage::DeleteFavorite() {
    const std::u16string name = page_text::Trim(ComboText());
    CFavoriteStore store;
    switch (DeleteFavoriteNamed(store, name)) {
    case DeleteCheck::LastOne:
        ShowEnglishError(u"The default settings can not be deleted");
        return;
    case DeleteCheck::ListFailed:
        ShowEnglishError(u"Get setting error");
        return;
    case DeleteCheck::Empty:
    case DeleteCheck::NotFound:
        return;
    case DeleteCheck::Deleted:
        break;
    }
    if (favorites_.Window() != nullptr) {
        LRESULT at = SendMessageW(favorites_.Window(), CB_GETCURSEL, 0, 0);
        if (at == CB_ERR)
            at = SendMessageW(favorites_.Window(), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(name.c_str()));
        if (at != CB_ERR)
            SendMessageW(favorites_.Window(), CB_DELETESTRING, static_cast<WPARAM>(at), 0);
    }
    favorites_.FitDroppedWidth();
    Refresh();
    SendChanged();
}

BOOL BasicPage::OnCommand(int id, int code, HWND) {
    switch (id) {
    case IDC_BASIC_COPIES:
        if (code == EN_KILLFOCUS)
            OnCopiesLeave();
        else if (code == EN_CHANGE)
            copiesEdit_.CheckIntTyping();
        return TRUE;
    case IDC_BASIC_FAVORITES:
        switch (code) {
        case CBN_SELCHANGE: ApplyFavorite(); break;
        case CBN_EDITCHANGE: CheckFavoriteName(); break;
        case CBN_KILLFOCUS: RestoreFavoriteText(); break;
        case CBN_SELENDCANCEL: CancelFavoriteSelection(); break;
        case CBN_DROPDOWN: selectionMade_ = false; break;
        case CBN_CLOSEUP:
            if (!selectionMade_)
                ShowComboText(FavoriteName());
            selectionMade_ = false;
            break;
        default: return FALSE;
        }
        return TRUE;
    default:
        break;
    }
    if (code != BN_CLICKED)
        return FALSE;
    switch (id) {
    case IDC_BASIC_COLLATE: OnCollate(); return TRUE;
    case IDC_BASIC_REVERSE: OnReverseOrder(); return TRUE;
    case IDC_BASIC_QUALITY_600:
    case IDC_BASIC_QUALITY_1200: OnQuality(id); return TRUE;
    case IDC_BASIC_NO_DUPLEX:
    case IDC_BASIC_LONG_EDGE:
    case IDC_BASIC_SHORT_EDGE:
    case IDC_BASIC_MANUAL_DUPLEX: OnDuplex(id); return TRUE;
    case IDC_PAGE_DEFAULTS: OnDefaults(); return TRUE;
    case IDC_BASIC_SAVE: SaveFavorite(); return TRUE;
    case IDC_BASIC_DELETE: DeleteFavorite(); return TRUE;
    default: return FALSE;
    }
}

LRESULT BasicPage::OnLeave() {
    if (changeWatch)
        changeWatch->ownerPage = kNoPage;
    SettingsAccess* settings = Settings();
    // A template without the copies field has nothing to check.
    if (settings == nullptr || copiesEdit_.Window() == nullptr)
        return FALSE;
    const std::u16string text = FieldText(Window(), IDC_BASIC_COPIES);
    const SHORT copies = Public(settings, DM_COPIES, 1);
    int value = 0;
    switch (CheckCopiesOnLeave(text, value)) {
    case CopiesCheck::Valid:
        if (value != copies) {
            copiesEdit_.SetInt(value);
            SetPublicValue(settings, DM_COPIES, static_cast<SHORT>(value));
            SendChanged();
        }
        return FALSE;
    case CopiesCheck::Refused:
        copiesEdit_.SetInt(copies);
        return FALSE;
    case CopiesCheck::Empty:
        copiesEdit_.SetInt(copies);
        ShowWarning(Window(), IDS_COPIES_EMPTY);
        return TRUE;
    }
    return FALSE;
}

void BasicPage::OnShown() {
    UI_CONTEXT* context = Context();
    if (context == nullptr || context->snapshotPage == kBasicPage)
        return;
    if (changeWatch) {
        changeWatch->ownerPage = kBasicPage;
        if (changeWatch->tracker &&
            CheckSettingsChanged(*changeWatch, static_cast<std::int32_t>(context->snapshotPage), context->settings) ==
                1) {
            MarkUntitled();
            Snapshot();
        }
    }
    context->snapshotPage = kBasicPage;
    // The Paper page may have turned two-sided printing off.
    ShowDuplexChoice();
}

BOOL BasicPage::OnNotify(NMHDR* header, LRESULT& result) {
    switch (header->code) {
    case PSN_SETACTIVE:
        OnShown();
        return PrintPage::OnNotify(header, result);
    case PSN_KILLACTIVE:
        result = OnLeave();
        return TRUE;
    case PSN_RESET:
        if (Context() != nullptr)
            Context()->changed = 0;
        result = 0;
        return TRUE;
    case PSN_HELP:
        ShowHelp(Window(), kBasicPageHelp);
        result = 0;
        return TRUE;
    case UDN_DELTAPOS: {
        if (header->idFrom != IDC_BASIC_COPIES_SPIN)
            return FALSE;
        const auto* change = reinterpret_cast<const NMUPDOWN*>(header);
        if (copiesSpin_.Step(change->iDelta < 0) && Settings() != nullptr) {
            MarkUntitled();
            const std::u16string text = FieldText(Window(), IDC_BASIC_COPIES);
            int value = 0;
            if (copiesEdit_.GetInt(text, value) == 1) {
                SetPublicValue(Settings(), DM_COPIES, static_cast<SHORT>(value));
                SendMessageW(copiesSpin_.Window(), UDM_SETPOS, 0, value);
            }
            SendChanged();
        }
        result = TRUE; // the arrows keep the position the page gave them
        return TRUE;
    }
    case TTN_GETDISPINFOW: {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        const int id = GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom));
        tipText_.clear();
        if (Settings() != nullptr && id == IDC_BASIC_MEDIA_ICON)
            tipText_ = MediaTipText(LanguageLibrary(), *Settings());
        else if (Settings() != nullptr && id == IDC_BASIC_DUPLEX_ICON)
            tipText_ = DuplexTipText(LanguageLibrary(), *Settings());
        info->lpszText = tipText_.data();
        result = 0;
        return TRUE;
    }
    default:
        return PrintPage::OnNotify(header, result);
    }
}

void BasicPage::DrawCollatePicture(const DRAWITEMSTRUCT& item) const {
    LibraryBitmap picture(BitmapLibrary(), static_cast<UINT>(CollatePictureId()));
    if (picture)
        DrawBitmapStretched(item.hDC, picture.Handle(), picture.CentredIn(item.rcItem));
}

BOOL BasicPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& answer) {
    switch (message) {
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item == nullptr || item->CtlID != IDC_BASIC_COLLATE_PICTURE)
            return FALSE;
        DrawCollatePicture(*item);
        answer = TRUE;
        return TRUE;
    }
    case WM_HELP:
        ShowControlHelp(Window(), lParam, kHelp);
        answer = TRUE;
        return TRUE;
    case WM_SHOWWINDOW:
        if (wParam && Context() != nullptr && Context()->noPermission) {
            EnableItems(Window(), kGuarded, false);
            deleteButton_.Enable(TRUE);
        }
        return FALSE;
    case WM_MOUSEMOVE:
        RefreshTooltip(Window(), mediaTip_, IDC_BASIC_MEDIA_ICON);
        RefreshTooltip(Window(), duplexTip_, IDC_BASIC_DUPLEX_ICON);
        return FALSE;
    default:
        return FALSE;
    }
}

printprops::ChangeWatch* SheetChangeWatch() {
    auto* basic = static_cast<BasicPage*>(FindPageState(PageSlot::Basic));
    return basic != nullptr ? basic->changeWatch.get() : nullptr;
}
