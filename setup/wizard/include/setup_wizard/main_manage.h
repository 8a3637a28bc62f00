// The install wizard's frame. Until its pages exist the frame opens empty;
// it already owns the restart in another language.
#pragma once

#include <string>

#include "platform/win_types.h"

enum WizardState {
    WIZ_USBONLY = 0,
    WIZ_MAIN = 1,
    WIZ_SEARCH = 2,
    WIZ_NETINFO = 3,
    WIZ_INSTALLING = 4,
    WIZ_ASKWIFI = 5,
    WIZ_WIFICONFIG = 6,
    WIZ_COMPLETE = 7,
};

class CDlg_MainManage {
public:
    explicit CDlg_MainManage(const std::u16string& language);
    virtual ~CDlg_MainManage() = default;

    INT_PTR DoModal();
    HWND GetSafeHwnd() const { return hwnd_; }
    const std::u16string& Language() const { return language_; }
    WizardState State() const { return state_; }
    void SetState(WizardState state) { state_ = state; }

    // 1 after the new process started and the wizard closed; 0 when refused
    // or when the start failed (the wizard then stays and keeps the mutex).
    int RestartWithLanguage(const WCHAR* languageName);

private:
    static INT_PTR DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::u16string language_;
    WizardState state_ = WIZ_MAIN;
    HWND hwnd_ = nullptr;
};
