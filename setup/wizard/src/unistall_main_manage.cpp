#include "setup_wizard/unistall_main_manage.h"

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/libraries.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "setup_engine/build_variant.h"
#include "setup_engine/lang_string.h"
#include "setup_engine/setup_config.h"
#include "setup_ids.h"

namespace {

constexpr std::size_t kLanguageNameChars = 127;

INT_PTR FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(window, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

std::u16string FileNameOf(const WCHAR* path) {
    std::u16string text(path);
    const auto slash = text.rfind(u'\\');
    return slash == std::u16string::npos ? text : text.substr(slash + 1);
}

bool IsFile(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

CDlg_UnistallMainManage::CDlg_UnistallMainManage() {
    LoadSetupConfig();
    ReadHeadingText();
    ReadMultiFuncType();
    LoadUninstallLanguageLibrary();
}

CDlg_UnistallMainManage::~CDlg_UnistallMainManage() {
    if (bitmapLibrary_)
        FreeLibrary(bitmapLibrary_);
    if (languageLibrary_) {
        if (LangResourceModule() == languageLibrary_)
            SetLangResourceModule(nullptr);
        FreeLibrary(languageLibrary_);
    }
}

BOOL CDlg_UnistallMainManage::LoadUninstallLanguageLibrary() {
    ConfigEntryList entries;
    XmlSelectList(u"/SERTUP_INFO/DLL_UNSETUP/source_dll", "ID", entries);
    for (const ConfigEntry& entry : entries) {
        const std::u16string name = FileNameOf(entry.text);
        const std::u16string path = InstallerFolder() + name;
        if (name.empty() || !IsFile(path))
            continue;
        // The first file found ends the search, whether it loads or not.
        languageLibrary_ = LoadLibraryW(path.c_str());
        if (languageLibrary_)
            languageName_ = std::u16string(entry.attribute).substr(0, kLanguageNameChars);
        break;
    }
    if (!languageLibrary_)
        return FALSE;
    SetLangResourceModule(languageLibrary_);
    LoadBitmapLibrary();
    return TRUE;
}

BOOL CDlg_UnistallMainManage::LoadBitmapLibrary() {
    // Right-to-left languages draw from their own library's pictures.
    if (languageName_ == u"Arabic" || languageName_ == u"Hebrew")
        return FALSE;
    std::u16string folder = InstallerFolder();
    if (!folder.empty() && folder.back() == u'\\')
        folder.pop_back();
    const std::u16string path = folder + std::u16string(BitmapLibraryName());
    bitmapLibrary_ = LoadLibraryW(path.c_str());
    usesBitmapLibrary_ = bitmapLibrary_ != nullptr;
    return usesBitmapLibrary_ ? TRUE : FALSE;
}

INT_PTR CDlg_UnistallMainManage::DoModal() {
    // The frame's template names the class the language library registers.
    if (!languageLibrary_)
        return -1;
    return DialogBoxParamW(languageLibrary_, MAKEINTRESOURCEW(IDD_UNINSTALL_MAIN_MANAGE), nullptr, FrameProc, 0);
}
