// The uninstall frame's life and its messages: construction, libraries,
// start, closing, page switching and the product folder.
#include "setup_wizard/unistall_main_manage.h"

#include "setup_wizard/frame_icon.h"

#include "platform/controls.h"
#include "platform/debug_log.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/libraries.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "setup_engine/build_variant.h"
#include "setup_engine/lang_string.h"
#include "setup_engine/self_delete.h"
#include "setup_engine/setup_config.h"
#include "setup_ids.h"
#include "setup_wizard/frame_pages.h"
#include "setup_wizard/page_key_filter.h"
#include "setup_wizard/pages/uninstall_complete_page.h"
#include "setup_wizard/pages/uninstall_doing_page.h"
#include "setup_wizard/pages/uninstall_list_page.h"

namespace {

// The language name taken from the matched entry's ID attribute is cut to at most this many
// characters.
constexpr std::size_t kLanguageIdChars = 127;
constexpr UINT kNeedAdminToUninstall = 308;

// Keeps only what follows the last backslash, or the whole text when there is none:
// "Lang\x64\a.dll" gives "a.dll", so the configured subfolder is dropped and the file is looked
// for directly in the installer folder.
std::u16string FileNameOf(const WCHAR* path) {
    std::u16string text(path);
    const auto slash = text.rfind(u'\\');
    return slash == std::u16string::npos ? text : text.substr(slash + 1);
}

// False for a missing or unreadable path, which gives INVALID_FILE_ATTRIBUTES, and for a
// directory.
bool IsFile(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Builds the page and its window on first use only; later calls return the same page, so switching
// back to it does not create a second window.
template <class Page> Page& PageOnce(std::unique_ptr<Page>& slot, CDlg_UnistallMainManage* frame) {
    if (!slot) {
        slot = std::make_unique<Page>(frame);
        slot->CreatePage();
    }
    return *slot;
}

} // namespace

// The configuration is loaded first, because the heading, the function type, the models and the
// language library are all read from it.
CDlg_UnistallMainManage::CDlg_UnistallMainManage() : CSetupDialog(IDD_UNINSTALL_MAIN_MANAGE, nullptr) {
    m_hIcon = LoadFrameIcon();
    LoadSetupConfig();
    ReadHeadingText();
    ReadMultiFuncType();
    m_models = ReadConfiguredModels();
    LoadUninstallLanguageLibrary();
}

CDlg_UnistallMainManage::~CDlg_UnistallMainManage() {
    // Pages go before the frame's window and the libraries their templates came from.
    m_pUnistallComplete.reset();
    m_pUinstallDoing.reset();
    m_pUnistall.reset();
    FreeLibraries();
}

// The map chains to the base class's map, so messages not listed here still reach CSetupDialog;
// both statics are built once and shared by every frame.
const classlib::MessageMap* CDlg_UnistallMainManage::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::Message(WM_CLOSE, &CDlg_UnistallMainManage::OnClose),
        classlib::Message(WM_PAINT, &CDlg_UnistallMainManage::OnPaint),
        classlib::Message(WM_QUERYDRAGICON, &CDlg_UnistallMainManage::OnQueryDragIcon),
    };
    static const classlib::MessageMap map{CSetupDialog::ClassMessageMap(), entries};
    return &map;
}

// Walks the DLL_UNSETUP entries in configuration order, skipping empty names and files not present
// beside the installer. Returns FALSE when no library is loaded, and then no bitmap library is
// tried.
BOOL CDlg_UnistallMainManage::LoadUninstallLanguageLibrary() {
    ConfigEntryList entries;
    XmlSelectList(u"/SERTUP_INFO/DLL_UNSETUP/source_dll", "ID", entries);
    for (const ConfigEntry& entry : entries) {
        const std::u16string name = FileNameOf(entry.text);
        const std::u16string path = InstallerFolder() + name;
        if (name.empty() || !IsFile(path))
            continue;
        // The first file found ends the search, whether it loads or not.
        m_hLangDll = LoadLibraryW(path.c_str());
        if (m_hLangDll)
            m_languageName = std::u16string(entry.attribute).substr(0, kLanguageIdChars);
        break;
    }
    if (!m_hLangDll)
        return FALSE;
    // The loaded language library becomes the resource module before the bitmap library is looked
    // at.
    SetLangResourceModule(m_hLangDll);
    LoadBitmapLibrary();
    return TRUE;
}

BOOL CDlg_UnistallMainManage::LoadBitmapLibrary() {
    // Right-to-left languages draw from their own library's pictures.
    if (m_languageName == u"Arabic" || m_languageName == u"Hebrew")
        return FALSE;
    // The trailing backslash is dropped because BitmapLibraryName already starts with one, as in
    // "\Bmprcx64.dll".
    std::u16string folder = InstallerFolder();
    if (!folder.empty() && folder.back() == u'\\')
        folder.pop_back();
    const std::u16string path = folder + std::u16string(BitmapLibraryName());
    m_hBmpDll = LoadLibraryW(path.c_str());
    // The flag mirrors whether the bitmap library is loaded, and FreeLibraries resets it to 0.
    m_bitmapFlag = m_hBmpDll ? 1 : 0;
    return m_hBmpDll ? TRUE : FALSE;
}

void CDlg_UnistallMainManage::FreeLibraries() {
    FreeFrameLibraries(m_hLangDll, m_hBmpDll);
    m_bitmapFlag = 0;
}

INT_PTR CDlg_UnistallMainManage::DoModal() {
    // The frame's template names the class the language library registers.
    if (!m_hLangDll)
        return -1;
    // -1 means the dialog was never shown.
    return CSetupDialog::DoModal();
}

BOOL CDlg_UnistallMainManage::OnInitDialog() {
    CSetupDialog::OnInitDialog();
    SetFrameIcons(m_hWnd, m_hIcon);
    // When the check fails, an OK click is sent to the frame instead of showing the list page.
    if (!CheckSystemAndRights(m_hWnd, m_languageName, kNeedAdminToUninstall)) {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return TRUE;
    }
    SetWindowText(HeadingText());
    // The state is set before the list page appears, so a close from here on asks for confirmation
    // in OnClose.
    m_state = UNI_LIST;
    FitAndShowPageIn(m_hWnd, PageOnce(m_pUnistall, this).GetSafeHwnd());
    return TRUE;
}

LRESULT CDlg_UnistallMainManage::OnPaint(WPARAM, LPARAM) {
    // Falls back to the default painting whenever the helper has not drawn the minimised icon.
    return PaintMinimisedFrameIcon(m_hWnd, m_hIcon) ? 0 : Default();
}

LRESULT CDlg_UnistallMainManage::OnQueryDragIcon(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_hIcon); }

BOOL CDlg_UnistallMainManage::PreTranslateMessage(MSG* msg) {
    // Filtered key messages are swallowed before the base class sees them.
    if (IsFilteredPageMessage(*msg, kCommonKeySet))
        return TRUE;
    return CSetupDialog::PreTranslateMessage(msg);
}

int CDlg_UnistallMainManage::UninstallMessageBox(UINT textId, UINT type) const {
    return FrameMessageBox(m_hWnd, m_languageName, textId, type);
}

// While uninstalling, close is refused; on the list page it needs an OK from the user and ends
// with IDCANCEL; in any other state, such as the finish page, it ends with IDOK and writes the
// self-delete batch when one was asked for.
LRESULT CDlg_UnistallMainManage::OnClose(WPARAM, LPARAM) {
    if (m_state == UNI_DOING) {
        OutputDebugStringW(u"now cannot exit");
        return 0;
    }
    if (m_state == UNI_LIST) {
        if (UninstallMessageBox(IDS_LEAVE_UNINSTALL, MB_OKCANCEL) != IDOK)
            return 0;
        EndDialog(IDCANCEL);
        return 0;
    }
    EndDialog(IDOK);
    if (m_selfDelete)
        WriteSelfDeleteBatch();
    return 0;
}

void CDlg_UnistallMainManage::ShowUinstallDoing() {
    // The close item is disabled while uninstalling, matching OnClose's refusal in that state.
    EnableFrameCloseItem(m_hWnd, false);
    FitAndShowPageIn(m_hWnd, PageOnce(m_pUinstallDoing, this).GetSafeHwnd());
}

void CDlg_UnistallMainManage::ShowUnistallComplete() {
    EnableFrameCloseItem(m_hWnd, true);
    FitAndShowPageIn(m_hWnd, PageOnce(m_pUnistallComplete, this).GetSafeHwnd());
}

void CDlg_UnistallMainManage::RemoveProductFolder() {
    // The language library lies in the folder about to go: from here on the
    // program's own resources serve, and the library is freed once only.
    if (m_hLangDll) {
        if (LangResourceModule() == m_hLangDll)
            SetLangResourceModule(nullptr);
        FreeLibrary(m_hLangDll);
        m_hLangDll = nullptr;
    }
    RemoveSystemProductFolder();
}
