// The uninstall controller's frame. It reads the configuration and loads
// the first uninstall language library lying beside the program; without
// one the frame's class is never registered, so no frame opens. It hosts
// the list page, the uninstall page and the finish page one at a time,
// decides whether closing is allowed, and after a complete removal deletes
// the product folder and, once closed, starts the batch that deletes the
// program file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "setup_engine/system_checks.h"
#include "setup_wizard/setup_dialog.h"

class CDlg_Unistall;
class CDlg_UinstallDoing;
class Cdlg_UnistallComplete;

// The uninstall steps: the page shown and whether the frame may be closed.
enum UninstallState : LONG {
    UNI_LIST = 0,     // list page; closing asks
    UNI_DOING = 1,    // uninstall page; closing refused
    UNI_COMPLETE = 2, // finish page; closes without asking
};

class CDlg_UnistallMainManage : public CSetupDialog {
public:
    // Loads the configuration (the process ends with exit code 1 without
    // one), the model list and the language library.
    CDlg_UnistallMainManage();
    ~CDlg_UnistallMainManage() override;

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    // -1 without a window when no language library was loaded.
    INT_PTR DoModal() override;

    // The first DLL_UNSETUP entry whose file lies in the program's folder,
    // whatever the user interface's language: loaded, made the resource
    // module, its ID the language name; then the bitmap library. 1 when a
    // library was loaded.
    BOOL LoadUninstallLanguageLibrary();
    BOOL LoadBitmapLibrary();

    // ---- Page switchers: called by a page after it hid itself and set m_state.
    void ShowUinstallDoing();
    void ShowUnistallComplete();

    // Frees the language library (the program's own resources serve from
    // then on) and deletes the product folder below the system directory.
    void RemoveProductFolder();

    // A box of the frame by string id, right-to-left for Arabic and Hebrew.
    int UninstallMessageBox(UINT textId, UINT type) const;

    const std::u16string& LanguageName() const { return m_languageName; }
    HMODULE LanguageLibrary() const { return m_hLangDll; }
    HMODULE BitmapLibrary() const { return m_hBmpDll; }
    bool UsesBitmapLibrary() const { return m_bitmapFlag == 1; }

    // ---- Fields the pages and the uninstall worker read and write.
    std::vector<ModelEntry> m_models;
    DWORD m_bitmapFlag = 0; // 1: pages take their pictures from m_hBmpDll
    LONG m_state = UNI_LIST;
    std::unique_ptr<Cdlg_UnistallComplete> m_pUnistallComplete;
    std::unique_ptr<CDlg_UinstallDoing> m_pUinstallDoing;
    std::unique_ptr<CDlg_Unistall> m_pUnistall;
    DWORD m_selfDelete = 0; // 1 after Finish of a complete removal
    DWORD m_deleteAll = 1;  // 0 after Delete one
    std::u16string m_printerToDelete;
    DWORD m_sameDriverCount = 0;
    std::u16string m_driverToDelete;

private:
    LRESULT OnClose(WPARAM, LPARAM);
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnQueryDragIcon(WPARAM, LPARAM);
    void BuildModelList();
    void FreeLibraries();

    std::u16string m_languageName;
    HMODULE m_hLangDll = nullptr;
    HMODULE m_hBmpDll = nullptr;
    HICON m_hIcon = nullptr; // icon 128, loaded at construction
};
