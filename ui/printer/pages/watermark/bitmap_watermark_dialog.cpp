#include "pages/watermark/bitmap_watermark_dialog.h"

#include "cfgfile/watermark_list.h"
#include "model/res_string.h"
#include "pages/framework/field_text.h"
#include "pages/framework/page_files.h"
#include "pages/framework/page_help.h"
#include "pages/framework/page_messages.h"
#include "pages/watermark/watermark_files.h"
#include "pages/watermark/watermark_names.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/known_folders.h"
#include "platform/system_info.h"
#include "plugin/ui_context.h"
#include "resources/printprops_ids.h"

using namespace devmode;
using page_text::Trim;

namespace {

constexpr std::size_t kNewBitmapRow = 4;
constexpr std::size_t kNewTextRow = 3;
constexpr int kTextChars = 260;
constexpr int kNameLimit = 16;
constexpr int kPathLimit = 260;
constexpr std::size_t kPathChars = 259;
constexpr std::size_t kNameChars = 32;
constexpr WCHAR kFilter[] = u"bitmap file (*.bmp)\0*.bmp\0";

struct ItemText {
    int id;
    UINT stringId;
};
constexpr ItemText kTexts[] = {{IDC_BMD_NAME_CAPTION, IDS_WMD_NAME}, {IDC_BMD_PATH_CAPTION, IDS_BMD_PATH},
                               {IDC_BMD_BROWSE, IDS_BMD_BROWSE},     {IDC_BMD_BLEND, IDS_BMD_BLEND},
                               {IDC_WMD_HELP, IDS_ADV_SPARE},        {IDOK, IDS_OK},
                               {IDCANCEL, IDS_CANCEL}};

constexpr HelpTopic kNewHelp[] = {
    {IDC_WMD_NAME, 1195}, {IDC_BMD_PATH, 1196}, {IDC_BMD_BROWSE, 1196}, {IDC_BMD_BLEND, 1197}};
constexpr HelpTopic kEditHelp[] = {
    {IDC_WMD_NAME, 5006}, {IDC_BMD_PATH, 5007}, {IDC_BMD_BROWSE, 5007}, {IDC_BMD_BLEND, 5008}};

std::u16string WindowText(HWND window) {
    WCHAR buffer[kTextChars + 1] = {};
    if (window != nullptr)
        GetWindowTextW(window, buffer, kTextChars + 1);
    return buffer;
}

std::u16string WindowsFolder() {
    WCHAR buffer[kTextChars] = {};
    UINT n = GetWindowsDirectoryW(buffer, kTextChars);
    return n > 0 && n < kTextChars ? std::u16string(buffer) : std::u16string();
}

} // namespace

BOOL BitmapWatermarkDialog::OnInitDialog() {
    SetTitle(editMode_ ? IDS_BMD_EDIT_TITLE : IDS_BMD_NEW_TITLE);
    for (const ItemText& t : kTexts)
        SetItemText(t.id, t.stringId);
    LocaliseWatermarkDefaults(LanguageLibrary());
    nameEdit_.Attach(Window(), IDC_WMD_NAME);
    pathEdit_.Attach(Window(), IDC_BMD_PATH);
    pathEdit_.Enable(FALSE);
    ChoosePreviewBox();
    LoadRecord(kNewBitmapRow);

    const std::u16string name = Get(record_, wm::Name);
    SendMessageW(nameEdit_.Window(), EM_LIMITTEXT, kNameLimit, 0);
    nameEdit_.SetText(name.c_str());
    lastName_ = name;
    SendMessageW(pathEdit_.Window(), EM_LIMITTEXT, kPathLimit, 0);
    pathEdit_.SetText(Get(record_, wm::BitmapPath).c_str());
    CheckDlgButton(Window(), IDC_BMD_BLEND, Get(record_, wm::Blend) ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void BitmapWatermarkDialog::OnNameChanged() {
    const std::u16string text = Trim(WindowText(nameEdit_.Window()));
    if (text.empty()) {
        SetFocus(nameEdit_.Window());
        return;
    }
    if (page_text::IsValidName(text)) {
        lastName_ = text;
        return;
    }
    nameEdit_.SetText(lastName_.c_str());
    SetFocus(nameEdit_.Window());
    // Typing goes on where it stopped.
    SendMessageW(nameEdit_.Window(), EM_SETSEL, lastName_.size(), static_cast<LPARAM>(lastName_.size()));
}

void BitmapWatermarkDialog::OnNameLeft() {
    if (Trim(WindowText(nameEdit_.Window())).empty())
        nameEdit_.SetText(Get(WatermarkDefault(kNewTextRow), wm::Name).c_str());
}

void BitmapWatermarkDialog::Browse() {
    std::u16string path = WindowsFolder();
    if (!BrowseFile(Window(), path, kFilter))
        return;
    switch (CheckBitmapFile(path.c_str())) {
    case kBitmapFileOk:
        pathEdit_.SetText(path.c_str());
        Set(record_, wm::BitmapPath, path.substr(0, kPathChars));
        RedrawPreview();
        break;
    case kBitmapFileTooLarge:
        ShowWarning(Window(), IDS_BMD_TOO_LARGE);
        break;
    default:
        ShowWarning(Window(), IDS_BMD_NOT_BITMAP);
        break;
    }
}

int BitmapWatermarkDialog::CheckName() const {
    const std::u16string name = Trim(WindowText(nameEdit_.Window()));
    const std::u16string newName = LoadResText(LanguageLibrary(), IDS_NEW_ENTRY, kTextChars);
    return CheckWatermarkName(printprops::LoadWatermarks(), editMode_, Get(record_, wm::Id), name, newName);
}

int BitmapWatermarkDialog::CheckPath() const { return CheckWatermarkPath(Trim(WindowText(pathEdit_.Window()))); }

int BitmapWatermarkDialog::ReportError(int code) const {
    switch (code) {
    case -1:
    case -2:
        ShowWarning(Window(), IDS_WMD_NAME_REFUSED);
        return 0;
    case -5:
    case -6:
        ShowWarning(Window(), IDS_BMD_PATH_REFUSED);
        return 0;
    case -3:
        return AskYesNo(Window(), IDS_BMD_REPLACE);
    default:
        return 0;
    }
}

void BitmapWatermarkDialog::CommitBitmapWatermark() {
    if (IsPoster()) {
        if (LanguageLibrary() != nullptr)
            ShowWatermarkConflict2(Window(), Context());
        EndDialog(Window(), 1);
        return;
    }
    const int name = CheckName();
    if (name < 0 && !(ReportError(name) == IDYES && name == -3)) {
        SetFocus(nameEdit_.Window());
        return;
    }
    const int path = CheckPath();
    if (path < 0) {
        ReportError(path);
        SetFocus(pathEdit_.Window());
        return;
    }
    Set(record_, wm::Kind, wm::kKindBitmap);
    Set(record_, wm::BitmapPath, Trim(WindowText(pathEdit_.Window())).substr(0, kPathChars));
    Set(record_, wm::Name, Trim(WindowText(nameEdit_.Window())).substr(0, kNameChars));
    if (editMode_) {
        if (!printprops::UpdateWatermark(record_)) {
            ShowError(Window(), IDS_WM_STORE_FULL);
            return;
        }
    } else {
        const int id = printprops::NextWatermarkId();
        Set(record_, wm::Id, static_cast<std::int16_t>(id > 0 ? id : 0));
        if (id <= 0 || !printprops::AddWatermark(record_))
            return; // the dialog stays
    }
    FinishWithRecord();
}

BOOL BitmapWatermarkDialog::OnCommand(int id, int code, HWND) {
    switch (id) {
    case IDC_WMD_NAME:
        if (code == EN_CHANGE)
            OnNameChanged();
        else if (code == EN_KILLFOCUS)
            OnNameLeft();
        return TRUE;
    case IDC_BMD_BROWSE:
        Browse();
        return TRUE;
    case IDC_BMD_BLEND:
        Set(record_, wm::Blend, IsDlgButtonChecked(Window(), IDC_BMD_BLEND) == BST_CHECKED ? 1 : 0);
        RedrawPreview();
        return TRUE;
    case IDC_WMD_CENTRE:
        Set(record_, wm::Position, wm::kPositionCentre);
        RedrawPreview();
        return TRUE;
    case IDC_WMD_HELP:
        ShowHelp(Window(), editMode_ ? 4200 : 4400);
        return TRUE;
    case IDOK:
        CommitBitmapWatermark();
        return TRUE;
    case IDCANCEL:
        EndDialog(Window(), 0);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL BitmapWatermarkDialog::OnMessage(UINT message, WPARAM, LPARAM lParam, INT_PTR& answer) {
    static constexpr Picture kPictures[] = {{IDC_BMD_PICTURE_1, IDB_BMD_PICTURE_1},
                                            {IDC_BMD_PICTURE_2, IDB_BMD_PICTURE_2}};
    switch (message) {
    case WM_DRAWITEM:
        answer = lParam != 0 && DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), kPictures);
        return TRUE;
    case WM_HELP:
        answer = TRUE;
        if (editMode_)
            ShowControlHelp(Window(), lParam, kEditHelp);
        else
            ShowControlHelp(Window(), lParam, kNewHelp);
        return TRUE;
    default:
        return FALSE;
    }
}
