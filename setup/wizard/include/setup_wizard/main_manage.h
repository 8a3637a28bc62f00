// The install wizard's frame: a modal dialog without controls of its own
// that hosts one page at a time. It loads the configuration, chooses the
// language and its libraries, checks rights, chooses the first page, switches
// pages, decides whether closing is allowed, follows USB printers coming and
// going, and holds the choices the install worker reads.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "setup_discovery/net_printer_record.h"
#include "setup_engine/install_context.h"
#include "setup_wizard/setup_dialog.h"

class COnlyUsbInsatllDlg;
class CDlg_InstallForAll;
class CDlg_SearchNetPrint;
class CDlg_NetPrintInfo;
class CDlg_InstallComplete;
class CDlg_Install;
class CDlg_Agreement;
class Dlg_AskShowWIFI;
class Dlg_Wificonfig;

// The wizard's steps: the page shown and whether the frame may be closed.
enum WizardState : LONG {
    WIZ_USBONLY = 0,    // USB-only page; closing asks
    WIZ_MAIN = 1,       // main page; closing asks
    WIZ_ASKWIFI = 2,    // ask-Wi-Fi page; closing asks
    WIZ_WIFICONFIG = 3, // Wi-Fi set-up page; closing asks
    WIZ_SEARCH = 4,     // network search page; closing asks, and ends the search
    WIZ_NETLIST = 5,    // found-printers page; closing asks
    WIZ_INSTALLING = 6, // install page; closing refused
    WIZ_COMPLETE = 7,   // finish page; closes without asking
};

// Any process may post it; the frame acts on it only on the ask-Wi-Fi page.
constexpr UINT WM_SWITCH_TO_SEARCH = 0x41B;

struct LanguageEntry {
    std::u16string languageName; // the ID of a DLL_SETUP entry
    std::u16string displayName;  // what the language combo boxes show
};

class CDlg_MainManage : public CSetupDialog {
public:
    // Loads the configuration (the process ends with exit code 1 without
    // one), chooses the language and loads its libraries.
    CDlg_MainManage(HWND parent, const std::u16string& language);
    ~CDlg_MainManage() override;

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    // The install worker's boxes show over the frame while it is open.
    INT_PTR DoModal() override;

    // ---- Page switchers: called by a page after it hid itself and set m_state.
    void ShowInstallForAll();
    void ShowSearchNetPrint();
    void ShowWificonfig(); // a new page on every call
    void ShowNetPrintInfo();
    void ShowInstall();
    void ShowInstallComplete();
    // The ask-Wi-Fi page, created on first use (the main page calls it).
    void ShowAskWifi();
    // Fits the frame's client area to the page, places the page at its
    // origin, shows it and gives it the focus.
    void FitAndShowPage(CDialog& page);

    // ---- Operations of the pages.
    // 1 = go on, 0 = not enough disk space (the user was told); ends the
    // process with exit code 1 when a driver package is missing.
    int CheckBeforeInstall();
    void ShowUserGuide();
    void ShowLicence();
    // 1 after the new process started and the wizard closed; 0 when the
    // language is the current one, refused past the first pages, or the
    // start failed (the wizard then stays and keeps the mutex).
    int RestartWithLanguage(const WCHAR* languageName);
    // The network search for the chosen model; fills m_records. Setting
    // `stop` (a manual-reset event) ends it at once.
    void SearchNetPrinters(HANDLE stop = nullptr);

    // A box of the wizard: text by string id (after `before`), caption 156,
    // right-to-left reading for Arabic and Hebrew. The answer.
    int WizardMessageBox(UINT textId, UINT type, std::u16string_view before = {}) const;
    // True for exactly "Arabic" and "Hebrew".
    bool IsRightToLeftLanguage() const;
    const WCHAR* LanguageName() const { return m_context.languageName; }

    // ---- Fields the pages and the install worker read and write.
    HICON m_hIcon = nullptr; // icon 128, loaded at construction
    std::unique_ptr<COnlyUsbInsatllDlg> m_pOnlyUsb;
    std::unique_ptr<CDlg_InstallForAll> m_pInstallForAll;
    std::unique_ptr<CDlg_SearchNetPrint> m_pSearchNetPrint;
    std::unique_ptr<CDlg_NetPrintInfo> m_pNetPrintInfo;
    std::unique_ptr<CDlg_InstallComplete> m_pInstallComplete;
    std::unique_ptr<CDlg_Install> m_pInstall;
    std::unique_ptr<CDlg_Agreement> m_pAgreement;
    std::unique_ptr<Dlg_AskShowWIFI> m_pAskWifi;
    std::unique_ptr<Dlg_Wificonfig> m_pWificonfig;
    // Never shown: it holds the Wi-Fi tool's run for the set-up page, which
    // is made anew on every show. Lives as long as the frame.
    std::unique_ptr<Dlg_AskShowWIFI> m_pHiddenAskWifi;
    LONG m_state = WIZ_MAIN;
    // Language name, suffix, Program Files folder, chosen model and USB
    // port, connection type, model-connected flag, model list and the
    // network-install list: what the install worker reads.
    InstallContext m_context;
    DWORD m_wifiConnected = 0;
    std::vector<NetPrinterRecord> m_records;
    HMODULE m_hLangDll = nullptr;
    HMODULE m_hBmpDll = nullptr;
    DWORD m_bitmapFlag = 0; // 1: pages take their pictures from m_hBmpDll
    std::vector<LanguageEntry> m_languages;
    BYTE m_installedBefore = 0;

    // ---- Steps of construction and start, public for their tests.
    void BuildLanguageList();
    void ChooseLanguage(const std::u16string& commandLineLanguage);
    int LoadLanguageLibrary();
    int LoadBitmapLibrary();
    void SetLanguageDisplayNames();
    // 0 when the wizard must close (the user was told).
    int CheckSystemAndRights();
    void ChooseFirstPage();
    void ResolveSuffix();

private:
    LRESULT OnClose(WPARAM, LPARAM);
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnQueryDragIcon(WPARAM, LPARAM);
    LRESULT OnDeviceChange(WPARAM event, LPARAM data);
    LRESULT OnExitSizeMove(WPARAM, LPARAM);
    void EnableCloseItem(bool enabled);
    // Resizes the frame (no move) so that its client area is the page's.
    void FitFrameToPage(HWND page);
    // Selects the connected printers' model on the main page, as at the
    // start and when a printer is plugged in. `atStart`: the page was just
    // made and its answer on the wireless adapter still holds.
    void SelectConnectedModel(const std::u16string& model, const std::u16string& port, bool atStart = false);
    void FreeLibraries();
};

// While it lives, pictures load from the bitmap library when the frame uses
// one (flag 1 and the library loaded); the module current before comes back.
class BitmapModuleScope {
public:
    explicit BitmapModuleScope(const CDlg_MainManage& frame);
    // Any frame: its bitmap library and flag.
    BitmapModuleScope(HMODULE bitmapLibrary, DWORD bitmapFlag);
    ~BitmapModuleScope();
    BitmapModuleScope(const BitmapModuleScope&) = delete;
    BitmapModuleScope& operator=(const BitmapModuleScope&) = delete;

private:
    HMODULE m_previous;
};
