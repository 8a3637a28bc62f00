// The uninstall controller's frame. It reads the configuration and loads
// the first uninstall language library lying beside the program; without
// one the frame's class is never registered, so no frame opens. The pages
// come later; until then the frame opens empty.
#pragma once

#include <string>

#include "platform/win_types.h"

class CDlg_UnistallMainManage {
public:
    CDlg_UnistallMainManage();
    ~CDlg_UnistallMainManage();
    CDlg_UnistallMainManage(const CDlg_UnistallMainManage&) = delete;
    CDlg_UnistallMainManage& operator=(const CDlg_UnistallMainManage&) = delete;

    // -1 without a window when no language library was loaded.
    INT_PTR DoModal();

    // The first DLL_UNSETUP entry whose file lies in the program's folder,
    // whatever the user interface's language: loaded, made the resource
    // module, its ID the language name; then the bitmap library. 1 when a
    // library was loaded.
    BOOL LoadUninstallLanguageLibrary();
    BOOL LoadBitmapLibrary();

    const std::u16string& LanguageName() const { return languageName_; }
    HMODULE LanguageLibrary() const { return languageLibrary_; }
    HMODULE BitmapLibrary() const { return bitmapLibrary_; }
    bool UsesBitmapLibrary() const { return usesBitmapLibrary_; }

private:
    std::u16string languageName_;
    HMODULE languageLibrary_ = nullptr;
    HMODULE bitmapLibrary_ = nullptr;
    bool usesBitmapLibrary_ = false;
};
