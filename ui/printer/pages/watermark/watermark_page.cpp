#include "pages/watermark/watermark_page.h"

#include <memory>

#include "cfgfile/settings_store.h"
#include "cfgfile/watermark_list.h"
#include "model/os_helpers.h"
#include "pages/framework/apply_devmode.h"
#include "pages/framework/page_bitmaps.h"
#include "pages/framework/page_help.h"
#include "pages/framework/page_messages.h"
#include "pages/watermark/watermark_dialog.h"
#include "pages/watermark/watermark_files.h"
#include "pages/watermark/watermark_fonts.h"
#include "pages/watermark/watermark_preview.h"
#include "platform/bitmap_file.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/spooler_records.h"
#include "plugin/ui_context.h"
#include "resources/printprops_ids.h"

using namespace devmode;

namespace {

constexpr short kPoster = 22;
constexpr int kOverlayLimit = 127;
constexpr std::size_t kUntitledChars = 23;
constexpr int kPreviewWidth = 117;
constexpr int kPreviewHeight = 163;
constexpr int kLandscapeWidth = 155;
constexpr int kLandscapeHeight = 119;

struct ItemText {
    int id;
    UINT stringId;
};
constexpr ItemText kTexts[] = {{IDC_WM_NEW_TEXT, IDS_WM_NEW_TEXT},
                               {IDC_WM_NEW_BITMAP, IDS_WM_NEW_BITMAP},
                               {IDC_WM_EDIT, IDS_WM_EDIT},
                               {IDC_WM_DELETE, IDS_WM_DELETE},
                               {IDC_WM_FIRST_PAGE, IDS_WM_FIRST_PAGE},
                               {IDC_WM_DEFAULTS, IDS_DEFAULTS},
                               {IDC_WM_PREVIEW_CAPTION, IDS_WM_PREVIEW},
                               {IDC_WM_OVERLAY_CAPTION, IDS_WM_OVERLAY}};

constexpr HelpTopic kHelp[] = {{IDC_WM_LIST, 1180},       {IDC_WM_EDIT, 1180},     {IDC_WM_DELETE, 1180},
                               {IDC_WM_FIRST_PAGE, 1737}, {IDC_WM_NEW_TEXT, 1181}, {IDC_WM_NEW_BITMAP, 1181},
                               {IDC_WM_DEFAULTS, 2006}};

struct PagePicture {
    int controlId;
    UINT bitmapId;
};
constexpr PagePicture kPictures[] = {{IDC_WM_PICTURE_1, IDB_WM_PICTURE_1},
                                     {IDC_WM_PICTURE_2, IDB_WM_PICTURE_2},
                                     {IDC_WM_PICTURE_3, IDB_BANNER}};

int IdOf(const WatermarkRecord& r) {
    return Get(r, wm::Id);
}

// A printer reached through a print server cannot see this computer's picture files.
bool IsLocalPrinter(HANDLE printer) {
    RecordBlock info = ReadPrinterInfo2(printer);
    if (info.size() < sizeof(PRINTER_INFO_2W))
        return true;
    const auto* record = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    return record->pServerName == nullptr || record->pServerName[0] == 0;
}

// A bitmap watermark's picture can be opened now.
bool CanLoadPicture(const WatermarkRecord& record) {
    const std::u16string path = Get(record, wm::BitmapPath);
    if (!IsOpenableWatermarkFile(path))
        return false;
    HANDLE picture = LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    if (picture == nullptr)
        return false;
    platform::RemoveBitmap(static_cast<HBITMAP>(picture));
    return true;
}

} // namespace

bool ResetWatermarkSettings(Bytes privatePart) {
    if (privatePart.size() < kPrivateSize)
        return false;
    Set(privatePart, priv::FirstPageOnly, 0);
    WatermarkRecord none = WatermarkDefault(0);
    Bytes target = Get(privatePart, priv::WatermarkData);
    std::copy(none.begin(), none.end(), target.begin());
    Set(privatePart, priv::OverlayFlag, 0);
    Set(privatePart, priv::OverlayFileName, OverlayFormsFolder());
    return true;
}

WatermarkRecord WatermarkPage::Chosen() const {
    WatermarkRecord record = WatermarkDefault(0);
    if (Context() == nullptr)
        return record;
    ConstBytes data = Get(ConstBytes(Settings()->privatePart), priv::WatermarkData);
    if (data.size() == record.size())
        std::copy(data.begin(), data.end(), record.begin());
    return record;
}

void WatermarkPage::SetChosen(const WatermarkRecord& record) {
    if (Context() == nullptr)
        return;
    Bytes target = Get(Bytes(Settings()->privatePart), priv::WatermarkData);
    if (target.size() == record.size())
        std::copy(record.begin(), record.end(), target.begin());
}

short WatermarkPage::PrivateShort(const I16Field& field) const {
    return Context() != nullptr ? Get(Settings()->privatePart, field) : 0;
}

bool WatermarkPage::Locked() const {
    return PrivateShort(priv::WatermarkLock) != 0;
}

void WatermarkPage::MarkUntitled() {
    if (Context() == nullptr)
        return;
    std::u16string name = UntitledNameOr(Context());
    Set(Settings()->privatePart, priv::FavoriteName, name.substr(0, kUntitledChars));
}

void WatermarkPage::InvalidatePreview() const {
    if (HWND box = Item(previewId_))
        InvalidateRect(box, nullptr, TRUE);
}

void WatermarkPage::FixPreviewSizes() const {
    HWND anchor = Item(IDC_WM_PREVIEW);
    if (anchor == nullptr)
        return;
    RECT place{};
    GetWindowRect(anchor, &place);
    MapWindowPoints(nullptr, Window(), reinterpret_cast<POINT*>(&place), 2);
    const int middle = (place.top + place.bottom) / 2;
    const struct {
        int id, width, height;
    } boxes[] = {{IDC_WM_PREVIEW, kPreviewWidth, kPreviewHeight},
                 {IDC_WM_PREVIEW_LANDSCAPE, kLandscapeWidth, kLandscapeHeight}};
    for (const auto& b : boxes) {
        HWND box = Item(b.id);
        if (box == nullptr)
            continue;
        RECT own{};
        GetWindowRect(box, &own);
        MapWindowPoints(nullptr, Window(), reinterpret_cast<POINT*>(&own), 2);
        MoveWindow(box, own.left, middle - b.height / 2, b.width, b.height, TRUE);
    }
}

void WatermarkPage::FillList() {
    HWND list = list_.Window();
    std::vector<WatermarkRecord> records = printprops::LoadWatermarks();
    const std::vector<std::size_t> order = printprops::WatermarkIdOrder(records);
    bool sorted = true;
    stored_.clear();
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted = sorted && order[i] == i;
        stored_.push_back(records[order[i]]);
    }
    // The store is kept in id order, so list position i is the i-th stored record.
    if (!sorted)
        printprops::SortWatermarkStore();
    if (list == nullptr)
        return;
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (std::size_t i = 0; i < stored_.size(); ++i) {
        const std::u16string name = Get(stored_[i], wm::Name);
        SendMessageW(list, LB_INSERTSTRING, i, reinterpret_cast<LPARAM>(name.c_str()));
        SendMessageW(list, LB_SETITEMDATA, i, IdOf(stored_[i]));
    }
}

bool WatermarkPage::SelectById(int id) {
    const std::u16string name = Get(Chosen(), wm::Name);
    for (std::size_t i = 0; i < stored_.size(); ++i) {
        if (IdOf(stored_[i]) == id && Get(stored_[i], wm::Name) == name) {
            SendMessageW(list_.Window(), LB_SETCURSEL, i, 0);
            return true;
        }
    }
    return false;
}

void WatermarkPage::FallBackToFirst() {
    SendMessageW(list_.Window(), LB_SETCURSEL, 0, 0);
    SetChosen(stored_.empty() ? WatermarkDefault(0) : stored_.front());
}

int WatermarkPage::ApplySelection(int currentId) {
    const LRESULT at = SendMessageW(list_.Window(), LB_GETCURSEL, 0, 0);
    if (at < 0 || static_cast<std::size_t>(at) >= stored_.size())
        return -1;
    const WatermarkRecord record = stored_[static_cast<std::size_t>(at)];
    const int id = IdOf(record);
    if (id == currentId)
        return id;
    if (!localPrinter_ && Get(record, wm::Kind) == wm::kKindBitmap) {
        FallBackToFirst();
        ShowWarning(Window(), IDS_WM_NOT_LOCAL);
        return 0;
    }
    if (id > 0 && PrivateShort(priv::MultipleUp) == kPoster) {
        if (LanguageLibrary() != nullptr)
            ShowWatermarkConflict(Window(), 2, Context());
        FallBackToFirst();
        return 0;
    }
    SetChosen(record);
    return id;
}

void WatermarkPage::EnableControls(int id) {
    const bool locked = Locked();
    for (int item : {IDC_WM_LIST, IDC_WM_NEW_TEXT, IDC_WM_NEW_BITMAP}) {
        if (HWND window = Item(item))
            EnableWindow(window, locked ? FALSE : TRUE);
    }
    const bool editable = !locked && id >= printprops::kFirstUserWatermarkId;
    for (int item : {IDC_WM_EDIT, IDC_WM_DELETE}) {
        if (HWND window = Item(item))
            EnableWindow(window, editable ? TRUE : FALSE);
    }
    if (id > 0 && !locked) {
        EnableWindow(Item(IDC_WM_FIRST_PAGE), TRUE);
    } else {
        CheckDlgButton(Window(), IDC_WM_FIRST_PAGE, BST_UNCHECKED);
        EnableWindow(Item(IDC_WM_FIRST_PAGE), FALSE);
    }
}

void WatermarkPage::ShowOverlayName() const {
    std::u16string name = Context() != nullptr ? Get(Settings()->privatePart, priv::OverlayFileName) : u"";
    const std::size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos)
        name.resize(dot);
    if (HWND edit = Item(IDC_WM_OVERLAY))
        SetWindowTextW(edit, name.c_str());
}

void WatermarkPage::InitPage() {
    SetTitle(IDS_WATERMARK_TITLE);
    for (const ItemText& t : kTexts)
        SetItemText(t.id, t.stringId);
    LocaliseWatermarkDefaults(LanguageLibrary());
    list_.Attach(Window(), IDC_WM_LIST);
    printprops::CWatermarkStore().Init();
    const bool portrait = WatermarkOrientation(Context()) == 1;
    previewId_ = portrait ? IDC_WM_PREVIEW : IDC_WM_PREVIEW_LANDSCAPE;
    ShowWindow(Item(IDC_WM_PREVIEW), portrait ? SW_SHOW : SW_HIDE);
    ShowWindow(Item(IDC_WM_PREVIEW_LANDSCAPE), portrait ? SW_HIDE : SW_SHOW);

    WatermarkRecord record = Chosen();
    SetChosen(record);
    FillList();
    if (!SelectById(IdOf(record))) {
        SendMessageW(list_.Window(), LB_SETCURSEL, 0, 0);
        record = WatermarkDefault(0);
        SetChosen(record);
    }
    if (Locked())
        SendMessageW(list_.Window(), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    CheckDlgButton(Window(), IDC_WM_FIRST_PAGE,
                   PrivateShort(priv::FirstPageOnly) ? BST_CHECKED : BST_UNCHECKED);
    EnableControls(IdOf(record));
    localPrinter_ = Context() == nullptr || IsLocalPrinter(Context()->printer);
    SendMessageW(Item(IDC_WM_OVERLAY), EM_LIMITTEXT, kOverlayLimit, 0);
    ShowOverlayName();
    InvalidatePreview();
}

BOOL WatermarkPage::OnInitDialog() {
    TellOfDamagedSettings(Sheet(), Context());
    FixPreviewSizes();
    InitPage();
    if (Context() != nullptr)
        Context()->snapshotPage = kWatermarkPage;
    return TRUE;
}

void WatermarkPage::Refresh() {
    const WatermarkRecord record = Chosen();
    FillList();
    std::size_t position = 0;
    for (std::size_t i = 0; i < stored_.size(); ++i) {
        if (IdOf(stored_[i]) == IdOf(record)) {
            position = i;
            break;
        }
    }
    SendMessageW(list_.Window(), LB_SETCURSEL, Locked() ? static_cast<WPARAM>(-1) : position, 0);
    EnableControls(IdOf(record));
    CheckDlgButton(Window(), IDC_WM_FIRST_PAGE,
                   PrivateShort(priv::FirstPageOnly) ? BST_CHECKED : BST_UNCHECKED);
    ShowOverlayName();
}

void WatermarkPage::OnSelectionChange() {
    const int current = IdOf(Chosen());
    const int id = ApplySelection(current);
    if (id != current && id >= 0) {
        MarkUntitled();
        const WatermarkRecord chosen = Chosen();
        if (Get(chosen, wm::Kind) == wm::kKindBitmap && !CanLoadPicture(chosen)) {
            // The file may only be missing for now (a drive not there): the record stays stored.
            ShowWarning(Window(), IDS_WM_BITMAP_MISSING);
            FallBackToFirst();
        }
        EnableControls(IdOf(Chosen()));
        InvalidatePreview();
        SendChanged();
    }
}

void WatermarkPage::OpenDialog(bool newOne, int kind) {
    if (OpenWatermarkDialog(Window(), Context(), kind, !newOne) == 1) {
        const WatermarkRecord record = Chosen();
        FillList();
        if (!SelectById(IdOf(record)))
            SendMessageW(list_.Window(), LB_SETCURSEL, 0, 0);
        EnableControls(IdOf(record));
        InvalidatePreview();
        MarkUntitled();
    }
    SendChanged();
}

void WatermarkPage::OnDelete() {
    if (IdOf(Chosen()) < printprops::kFirstUserWatermarkId)
        return;
    const LRESULT at = SendMessageW(list_.Window(), LB_GETCURSEL, 0, 0);
    if (at >= 0 && static_cast<std::size_t>(at) < stored_.size()) {
        printprops::DeleteWatermark(Get(stored_[static_cast<std::size_t>(at)], wm::Name));
        SendMessageW(list_.Window(), LB_DELETESTRING, static_cast<WPARAM>(at), 0);
        stored_.erase(stored_.begin() + at);
    }
    FallBackToFirst();
    EnableControls(0);
    InvalidatePreview();
    SetFocus(Item(IDC_WM_NEW_TEXT));
    MarkUntitled();
    SendChanged();
}

void WatermarkPage::OnFirstPageOnly() {
    const short checked = IsDlgButtonChecked(Window(), IDC_WM_FIRST_PAGE) == BST_CHECKED ? 1 : 0;
    if (Context() == nullptr || checked == PrivateShort(priv::FirstPageOnly))
        return;
    Set(Settings()->privatePart, priv::FirstPageOnly, checked);
    MarkUntitled();
    SendChanged();
}

void WatermarkPage::OnDefaults() {
    if (Context() != nullptr)
        ResetWatermarkSettings(Settings()->privatePart);
    Refresh();
    InvalidatePreview();
    SendChanged();
    SetFocus(Item(IDC_WM_DEFAULTS));
}

BOOL WatermarkPage::OnCommand(int id, int code, HWND) {
    switch (id) {
    case IDC_WM_LIST:
        if (code == LBN_SELCHANGE) {
            OnSelectionChange();
        } else if (code == LBN_DBLCLK) {
            const LRESULT at = SendMessageW(list_.Window(), LB_GETCURSEL, 0, 0);
            if (at > 2 && IdOf(Chosen()) >= printprops::kFirstUserWatermarkId)
                OpenDialog(false, Get(Chosen(), wm::Kind));
        }
        return TRUE;
    case IDC_WM_EDIT:
        if (SendMessageW(list_.Window(), LB_GETCURSEL, 0, 0) > 0)
            OpenDialog(false, Get(Chosen(), wm::Kind));
        else
            SendChanged();
        return TRUE;
    case IDC_WM_NEW_TEXT:
    case IDC_WM_NEW_BITMAP:
        if (printprops::LoadWatermarks().size() >= static_cast<std::size_t>(printprops::kMaxStoreEntries)) {
            ShowWarning(Window(), IDS_WM_STORE_FULL);
        } else if (id == IDC_WM_NEW_BITMAP && !localPrinter_) {
            ShowWarning(Window(), IDS_WM_NOT_LOCAL);
        } else {
            OpenDialog(true, id == IDC_WM_NEW_TEXT ? wm::kKindText : wm::kKindBitmap);
        }
        return TRUE;
    case IDC_WM_DELETE:
        OnDelete();
        return TRUE;
    case IDC_WM_FIRST_PAGE:
        OnFirstPageOnly();
        return TRUE;
    case IDC_WM_DEFAULTS:
        OnDefaults();
        return TRUE;
    default:
        return FALSE;
    }
}

void WatermarkPage::OnApply() {
    CopyWatermarkBitmap(Chosen());
    ReleaseFontList();
    ApplyDevmode(Window(), Context());
}

BOOL WatermarkPage::OnNotify(NMHDR* header, LRESULT& result) {
    switch (header->code) {
    case PSN_SETACTIVE:
        if (Context() != nullptr && Context()->snapshotPage != kWatermarkPage) {
            InitPage();
            Context()->snapshotPage = kWatermarkPage;
        }
        return PrintPage::OnNotify(header, result);
    case PSN_RESET:
        if (Context() != nullptr)
            Context()->changed = 0;
        result = 0;
        return TRUE;
    case PSN_HELP:
        result = ShowHelp(Window(), 513);
        return TRUE;
    case PSN_QUERYCANCEL:
        ReleaseFontList();
        result = 0;
        return TRUE;
    default:
        return PrintPage::OnNotify(header, result);
    }
}

BOOL WatermarkPage::OnMessage(UINT message, WPARAM, LPARAM lParam, INT_PTR& answer) {
    switch (message) {
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item == nullptr)
            return FALSE;
        if (static_cast<int>(item->CtlID) == previewId_) {
            DrawWatermarkPreview(*item, WatermarkOrientation(Context()), Chosen());
        } else {
            for (const PagePicture& p : kPictures) {
                if (static_cast<int>(item->CtlID) != p.controlId)
                    continue;
                FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_3DFACE));
                HBITMAP picture = LoadBitmapW(BitmapLibrary(), MAKEINTRESOURCEW(p.bitmapId));
                if (std::shared_ptr<platform::DecodedBitmap> bits = platform::LookupBitmap(picture)) {
                    const RECT& r = item->rcItem;
                    const LONG left = (r.left + r.right - bits->width) / 2;
                    const LONG top = (r.top + r.bottom - bits->height) / 2;
                    RECT place{left, top, left + bits->width, top + bits->height};
                    DrawBitmapStretched(item->hDC, picture, place);
                    platform::RemoveBitmap(picture);
                }
            }
        }
        answer = TRUE;
        return TRUE;
    }
    case WM_HELP:
        ShowControlHelp(Window(), lParam, kHelp);
        answer = TRUE;
        return TRUE;
    default:
        return FALSE;
    }
}
