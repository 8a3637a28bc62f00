#include "pages/paper/paper_page.h"

#include "cfgfile/settings_store.h"
#include "devmode/devmode_layout.h"
#include "model/listed_values.h"
#include "model/locale_helpers.h"
#include "model/paper_table.h"
#include "model/process_state.h"
#include "model/public_values.h"
#include "model/res_string.h"
#include "pages/basic/basic_page.h"
#include "pages/paper/custom_paper_dialog.h"
#include "pages/paper/custom_paper_store.h"
#include "pages/framework/page_bitmaps.h"
#include "pages/framework/page_help.h"
#include "pages/framework/page_messages.h"
#include "pages/framework/page_tooltips.h"
#include "pages/paper/paper_rules.h"
#include "pages/framework/setting_values.h"
#include "platform/bitmap_file.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/records.h"
#include "platform/tooltips.h"
#include "plugin/ui_context.h"
#include "resources/printprops_ids.h"

namespace {

constexpr int kTextChars = 512;
constexpr int kTipChars = 512;
constexpr int kSourceManualEntry = 1;
constexpr DWORD kPageHelpTopic = 512;

struct ItemText {
    int id;
    UINT stringId;
};
constexpr ItemText kTexts[] = {
    {IDC_PAPER_SIZE_LABEL, IDS_PAPER_SIZE_LABEL},     {IDC_PAPER_GROUP, IDS_PAPER_GROUP},
    {IDC_PAPER_MEDIA_LABEL, IDS_PAPER_MEDIA_LABEL},   {IDC_PAPER_SOURCE_LABEL, IDS_PAPER_SOURCE_LABEL},
    {IDC_PAPER_FEED_LABEL, IDS_PAPER_FEED_LABEL},     {IDC_PAPER_PREVIEW_GROUP, IDS_PAPER_PREVIEW_GROUP},
    {IDC_PAPER_FEED_NORMAL, IDS_FEED_NORMAL},         {IDC_PAPER_FEED_ROTATED, IDS_FEED_ROTATED},
    {IDC_PAPER_CUSTOM, IDS_PAPER_CUSTOM},             {IDC_PAPER_DEFAULTS, IDS_DEFAULTS},
};

constexpr HelpTopic kHelp[] = {{IDC_PAPER_SIZE, 1157},        {IDC_PAPER_MEDIA, 1157},
                               {IDC_PAPER_CUSTOM, 1157},      {IDC_PAPER_SOURCE, 1158},
                               {IDC_PAPER_FEED_NORMAL, 1158}, {IDC_PAPER_FEED_ROTATED, 1158},
                               {IDC_PAPER_DEFAULTS, 2002}};

void AddItem(HWND list, const std::u16string& text, LPARAM data) {
    const LRESULT index = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (index >= 0) {
        SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
    }
}

} // namespace

std::u16string PaperPage::Untitled() const {
    std::u16string name;
    if (Context() == nullptr || GetUntitledName(name, Context()) == 0) {
        return {};
    }
    return name.substr(0, 129);
}

short PaperPage::PublicShort(DWORD bit, short fallback) const {
    SHORT value = fallback;
    return SUCCEEDED(GetPublicValue(Settings(), bit, &value)) ? value : fallback;
}

void PaperPage::SetTexts() const {
    for (const ItemText& item : kTexts) {
        if (Item(item.id) != nullptr && LoadResText(LanguageLibrary(), item.stringId, kTextChars).size() > 0) {
            SetItemText(item.id, item.stringId);
        }
    }
}

void PaperPage::FillPaperList() const {
    HWND list = paperList_.Window();
    if (list == nullptr) {
        return;
    }
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (const PaperEntry& paper : PaperTable()) {
        AddItem(list, LoadResText(LanguageLibrary(), paper.nameId, kTextChars), paper.id);
    }
    const std::u16string mm = LoadResText(LanguageLibrary(), IDS_UNIT_MM, kTextChars);
    const std::u16string inch = LoadResText(LanguageLibrary(), IDS_UNIT_INCH, kTextChars);
    for (const StoredCustomPaper& stored : ReadStoredCustomPapers()) {
        AddItem(list, CustomPaperListText(stored.paper, mm, inch, IsDecimalComma()), stored.paper.id);
    }
    if (ownSize_.given()) {
        // Shown as a custom size, in the locale's unit, at the page's size:
        // turned when the orientation turns the paper, as the application asked.
        constexpr double kPixelsPerTenth = 600 / 254.0;
        const short across = ownShownTurned_ ? ownSize_.length : ownSize_.width;
        const short down = ownShownTurned_ ? ownSize_.width : ownSize_.length;
        const CustomPaper own = MakeCustomPaper(
            across * kPixelsPerTenth, down * kPixelsPerTenth,
            LoadResText(LanguageLibrary(), IDS_OWN_PAPER_NAME, kTextChars) + u" ", DMPAPER_USER,
            IsMetricLocale() != FALSE ? PaperUnit::Millimetres : PaperUnit::Inches);
        AddItem(list, CustomPaperListText(own, mm, inch, IsDecimalComma()), DMPAPER_USER);
    }
    paperList_.FitDroppedWidth();
}

bool PaperPage::NoteOwnSize() {
    bool changed = false;
    const OwnPaperSize inForce = OwnPaperSizeInForce(Context());
    if (inForce.given() && (inForce.width != ownSize_.width || inForce.length != ownSize_.length)) {
        ownSize_ = inForce;
        changed = true;
    }
    const bool turned = PublicShort(DM_ORIENTATION, DMORIENT_PORTRAIT) == DMORIENT_LANDSCAPE;
    if (ownSize_.given() && turned != ownShownTurned_) {
        ownShownTurned_ = turned;
        changed = true;
    }
    return changed;
}

void PaperPage::FillMediaList() const {
    if (HWND list = mediaList_.Window()) {
        SendMessageW(list, CB_RESETCONTENT, 0, 0);
        for (const ListedMedium& media : ListedMedia()) {
            AddItem(list, LoadResText(LanguageLibrary(), media.nameId, kTextChars), static_cast<LPARAM>(media.type));
        }
    }
}

void PaperPage::FillSourceList() const {
    if (HWND list = sourceList_.Window()) {
        SendMessageW(list, CB_RESETCONTENT, 0, 0);
        for (const ListedSource& source : ListedSources()) {
            AddItem(list, LoadResText(LanguageLibrary(), source.nameId, kTextChars), source.tray);
        }
    }
}

void PaperPage::Select(const CCtlWnd& list, int index) const {
    if (list.Window() != nullptr) {
        SendMessageW(list.Window(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}

int PaperPage::SelectedData(const CCtlWnd& list) const {
    if (list.Window() == nullptr) {
        return -1;
    }
    const LRESULT index = SendMessageW(list.Window(), CB_GETCURSEL, 0, 0);
    if (index < 0) {
        return -1;
    }
    return static_cast<int>(SendMessageW(list.Window(), CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

void PaperPage::ShowIcon(int id, bool shown) const {
    if (HWND icon = Item(id)) {
        ShowWindow(icon, shown ? SW_SHOW : SW_HIDE);
    }
}

void PaperPage::ShowSource(SourceEffect effect) {
    if (effect == SourceEffect::Forced) {
        Select(sourceList_, kSourceManualEntry);
        sourceList_.Enable(FALSE);
        ShowIcon(IDC_PAPER_SOURCE_ICON, true);
        sourceAllowed = 0;
    } else if (effect == SourceEffect::Enabled) {
        sourceList_.Enable(TRUE);
        ShowIcon(IDC_PAPER_SOURCE_ICON, false);
        sourceAllowed = 1;
    }
}

void PaperPage::ShowMediaAllowed() {
    mediaList_.Enable(mediaAllowed == 1);
    ShowIcon(IDC_PAPER_MEDIA_ICON, mediaAllowed != 1);
}

void PaperPage::ShowFeed(const PaperView& view) {
    feedGroup_.Enable(view.feedSelectable);
    feedGroup_.Select(view.feedOrient == kFeedRotated ? IDC_PAPER_FEED_ROTATED : IDC_PAPER_FEED_NORMAL);
    ShowIcon(IDC_PAPER_FEED_ICON, !view.feedSelectable);
}

void PaperPage::SetDuplexAvailable(bool on) const {
    if (auto* basic = GetPageStateOf<BasicPage>(PageSlot::Basic)) {
        basic->duplexAvailable = on ? 1 : 0;
    }
}

void PaperPage::Refresh() {
    if (Context() == nullptr || !prepared_) {
        return;
    }
    // An own size a favourite brought in since the list was filled joins it.
    if (NoteOwnSize()) {
        FillPaperList();
    }
    const bool listed = paperList_.FindItemByData(PublicShort(DM_PAPERSIZE, 0)) >= 0;
    const PaperView view = RefreshPaper(Context(), listed, IsMetricLocale());
    Select(paperList_, paperList_.FindItemByData(PublicShort(DM_PAPERSIZE, 0)));
    if (view.source == SourceEffect::Enabled) {
        Select(sourceList_, sourceList_.FindItemByData(printprops::PrivateShortOr(*Settings(), "SourceTray", kTrayAuto)));
    }
    ShowSource(view.source);
    Select(mediaList_, mediaList_.FindItemByData(PublicShort(DM_MEDIATYPE, kMediaPlain)));
    ShowMediaAllowed();
    ShowFeed(view);
}

BOOL PaperPage::OnInitDialog() {
    HWND page = Window();
    SetTitle(IDS_PAPER_TITLE);
    SetTexts();
    TellOfDamagedSettings(Sheet(), Context());
    prepared_ = printprops::CCustomPaperStore().Init() != FALSE;
    if (!prepared_) {
        ShowPaperInitError(page);
        return TRUE;
    }
    Context()->snapshotPage = kPaperPage;
    paperList_.Attach(page, IDC_PAPER_SIZE);
    mediaList_.Attach(page, IDC_PAPER_MEDIA);
    sourceList_.Attach(page, IDC_PAPER_SOURCE);
    NoteOwnSize();
    FillPaperList();
    FillMediaList();
    FillSourceList();
    feedGroup_.Attach(page, IDC_PAPER_FEED_NORMAL);
    feedNormal_.Attach(page, IDC_PAPER_FEED_NORMAL);
    feedRotated_.Attach(page, IDC_PAPER_FEED_ROTATED);
    if (feedGroup_.Dependents().empty()) {
        feedGroup_.AddDependent(&feedNormal_);
        feedGroup_.AddDependent(&feedRotated_);
    }
    feedGroup_.Select(IDC_PAPER_FEED_NORMAL);
    feedGroup_.Enable(FALSE);
    for (int icon : {IDC_PAPER_MEDIA_ICON, IDC_PAPER_SOURCE_ICON, IDC_PAPER_FEED_ICON}) {
        ShowInfoIcon(page, icon, BitmapLibrary());
    }
    mediaTip_ = CreateTooltip(page, IDC_PAPER_MEDIA_ICON, LanguageLibrary());
    sourceTip_ = CreateTooltip(page, IDC_PAPER_SOURCE_ICON, LanguageLibrary());
    feedTip_ = CreateTooltip(page, IDC_PAPER_FEED_ICON, LanguageLibrary());
    Refresh();
    return TRUE;
}

void PaperPage::OnPaper() {
    const int current = paperList_.FindItemByData(PublicShort(DM_PAPERSIZE, 0));
    const LRESULT chosen = SendMessageW(paperList_.Window(), CB_GETCURSEL, 0, 0);
    if (current < 0 || current == chosen) {
        return;
    }
    PaperView view;
    if (!ChoosePaper(Context(), SelectedData(paperList_), Untitled(), view, ownSize_)) {
        Select(paperList_, current); // the choice was dropped
        return;
    }
    ShowSource(view.source);
    Select(paperList_, static_cast<int>(chosen));
    ShowFeed(view);
    SetDuplexAvailable(view.duplexAvailable);
    if (view.duplexTurnedOff) {
        // One-sided printing leaves every medium free again.
        mediaAllowed = 1;
        ShowMediaAllowed();
        std::u16string name;
        paperList_.GetSelectedText(name);
        ShowOneSidedPaperNotice(Window(), name);
    }
    SendChanged();
}

void PaperPage::OnMedia() {
    const int chosen = SelectedData(mediaList_);
    SHORT old = 0;
    if (FAILED(GetPublicValue(Settings(), DM_MEDIATYPE, &old))) {
        SendChanged();
        return;
    }
    const int oldEntry = mediaList_.FindItemByData(old);
    if (chosen == old || oldEntry < 0) {
        return;
    }
    const MediaView view = ChooseMedia(Context(), chosen, Untitled());
    if (view.changed) {
        SendChanged();
    }
    switch (view.outcome) {
    case MediaOutcome::Refused:
        ShowMediaWarning(Window(), chosen);
        Select(mediaList_, oldEntry);
        mediaList_.Enable(FALSE);
        break;
    case MediaOutcome::Accepted:
        SetDuplexAvailable(view.duplexAvailable);
        ShowSource(view.source);
        SendChanged();
        break;
    case MediaOutcome::Unchanged:
        Select(mediaList_, oldEntry); // the choice was dropped
        break;
    }
}

void PaperPage::OnSource() {
    const int tray = SelectedData(sourceList_);
    if (!ChooseSource(Context(), tray, Untitled())) {
        Select(sourceList_, sourceList_.FindItemByData(printprops::PrivateShortOr(*Settings(), "SourceTray", kTrayAuto)));
        return;
    }
    Select(sourceList_, sourceList_.FindItemByData(tray));
    InvalidateRect(sourceList_.Window(), nullptr, TRUE);
    SendChanged();
}

void PaperPage::OnFeed(int id) {
    const int feed = id == IDC_PAPER_FEED_ROTATED ? kFeedRotated : kFeedNormal;
    if (!ChooseFeed(Context(), feed, Untitled())) {
        return;
    }
    feedGroup_.Select(id);
    SendChanged();
}

void PaperPage::OnDefaults() {
    PaperView view;
    const bool metric = IsMetricLocale();
    if (RestorePaperDefaults(Context(), metric, view)) {
        Select(mediaList_, 0);
        SendChanged();
        Select(paperList_, paperList_.FindItemByData(LocaleDefaultPaper(metric)));
        SendChanged();
        Select(sourceList_, 0);
        ShowSource(SourceEffect::Enabled);
        SendChanged();
        ShowFeed(view);
        SendChanged();
        SetDuplexAvailable(true);
    }
    SetFocus(Item(IDC_PAPER_DEFAULTS));
}

void PaperPage::OnCustomPaper() {
    OpenCustomPaperDialog(Window(), Context());
    FillPaperList();
    Refresh();
    SendChanged();
}

BOOL PaperPage::OnCommand(int id, int code, HWND) {
    if (!prepared_) {
        return FALSE;
    }
    switch (id) {
    case IDC_PAPER_SIZE:
        if (code == CBN_SELCHANGE) {
            OnPaper();
        }
        return TRUE;
    case IDC_PAPER_MEDIA:
        if (code == CBN_SELCHANGE) {
            OnMedia();
        }
        return TRUE;
    case IDC_PAPER_SOURCE:
        if (code == CBN_SELCHANGE) {
            OnSource();
        }
        return TRUE;
    case IDC_PAPER_FEED_NORMAL:
    case IDC_PAPER_FEED_ROTATED:
        if (code == BN_CLICKED) {
            OnFeed(id);
        }
        return TRUE;
    case IDC_PAPER_DEFAULTS:
        if (code == BN_CLICKED) {
            OnDefaults();
        }
        return TRUE;
    case IDC_PAPER_CUSTOM:
        if (code == BN_CLICKED) {
            OnCustomPaper();
        }
        return TRUE;
    default:
        return FALSE;
    }
}

std::u16string PaperPage::TipText(int iconId) const {
    const short paper = PublicShort(DM_PAPERSIZE, 0);
    std::vector<unsigned> ids;
    if (iconId == IDC_PAPER_MEDIA_ICON) {
        ids = MediaTipIds(PublicShort(DM_DUPLEX, kDuplexSimplex));
    } else if (iconId == IDC_PAPER_SOURCE_ICON) {
        ids = SourceTipIds(paper, PublicShort(DM_MEDIATYPE, kMediaPlain));
    } else if (iconId == IDC_PAPER_FEED_ICON) {
        ids = FeedTipIds(paper);
    }
    std::u16string tip;
    for (unsigned id : ids) {
        tip += LoadResText(LanguageLibrary(), id, kTipChars);
    }
    if (tip.size() > kTipChars - 1) {
        tip.resize(kTipChars - 1);
    }
    return tip;
}

BOOL PaperPage::OnNotify(NMHDR* header, LRESULT& result) {
    switch (header->code) {
    case TTN_GETDISPINFOW: {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        tipText_ = TipText(GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)));
        info->lpszText = tipText_.data();
        result = 0;
        return TRUE;
    }
    case PSN_SETACTIVE:
        if (Context() != nullptr && Context()->snapshotPage != kPaperPage) {
            Refresh();
            Context()->snapshotPage = kPaperPage;
        }
        return PrintPage::OnNotify(header, result);
    case PSN_RESET:
        if (Context() != nullptr) {
            Context()->changed = 0;
        }
        result = 0;
        return TRUE;
    case PSN_HELP:
        result = ShowHelp(Window(), kPageHelpTopic);
        return TRUE;
    default:
        return PrintPage::OnNotify(header, result);
    }
}

void PaperPage::DrawPicture(const DRAWITEMSTRUCT& item) const {
    UINT bitmapId = 0;
    if (item.CtlID == IDC_PAPER_PICTURE) {
        bitmapId = IDB_PAPER_PICTURE;
    } else if (item.CtlID == IDC_PAPER_IMAGE_PICTURE) {
        short imageType[2] = {};
        short adjust = 0;
        const bool adjusted = GetPrivateValue(Settings(), "ImageType", imageType, sizeof imageType) == S_OK &&
                              GetPrivateValue(Settings(), "ImageAdjustMode", &adjust, sizeof adjust) == S_OK &&
                              adjust != 0;
        bitmapId = adjusted ? 0 : IDB_PAPER_IMAGE;
    } else if (item.CtlID == IDC_PAPER_BANNER) {
        bitmapId = IDB_BANNER;
    }
    // The picture stands on the dialog's face, as its key colour would show it.
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    if (bitmapId == 0) {
        return;
    }
    HBITMAP picture = LoadBitmapW(BitmapLibrary(), MAKEINTRESOURCEW(bitmapId));
    if (std::shared_ptr<platform::DecodedBitmap> bits = platform::LookupBitmap(picture)) {
        const LONG left = (item.rcItem.left + item.rcItem.right - bits->width) / 2;
        const LONG top = (item.rcItem.top + item.rcItem.bottom - bits->height) / 2;
        DrawBitmapStretched(item.hDC, picture, RECT{left, top, left + bits->width, top + bits->height});
    }
    platform::RemoveBitmap(picture);
}

BOOL PaperPage::OnMessage(UINT message, WPARAM, LPARAM lParam, INT_PTR& answer) {
    switch (message) {
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item == nullptr || item->CtlType == ODT_COMBOBOX) {
            return FALSE;
        }
        DrawPicture(*item);
        answer = TRUE;
        return TRUE;
    }
    case WM_HELP:
        ShowControlHelp(Window(), lParam, kHelp);
        answer = TRUE;
        return TRUE;
    case WM_MOUSEMOVE:
        RefreshTooltip(Window(), mediaTip_, IDC_PAPER_MEDIA_ICON);
        RefreshTooltip(Window(), sourceTip_, IDC_PAPER_SOURCE_ICON);
        RefreshTooltip(Window(), feedTip_, IDC_PAPER_FEED_ICON);
        return FALSE;
    default:
        return FALSE;
    }
}
