// The disc launcher: a splash that fades in, and on its first paint (or its
// timer, whichever comes first) fades out and asks for the installer build
// that fits the processor.
#pragma once

#include <functional>
#include <string>

#include "platform/win_types.h"

inline constexpr const WCHAR* kSplashProperty = u"W89_AUTORUN";
inline constexpr ULONG_PTR kSplashMark = 0x41;

// "SetupX64.exe" on a 64-bit Windows, else "Setup.exe".
const WCHAR* InstallerFileName();

class CAutorunDlg {
public:
    CAutorunDlg();
    ~CAutorunDlg();
    CAutorunDlg(const CAutorunDlg&) = delete;
    CAutorunDlg& operator=(const CAutorunDlg&) = delete;

    INT_PTR DoModal();
    // The same splash without a modal loop, for a caller that pumps itself.
    HWND Create();
    HWND GetSafeHwnd() const { return hwnd_; }
    // The installer file the launch step chose; empty until it ran.
    const std::u16string& InstallerToStart() const { return installer_; }

private:
    static INT_PTR DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog();
    void OnEraseBkgnd(HDC dc);
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnClose();
    void LaunchStep();
    void Finish();

    HWND hwnd_ = nullptr;
    HINSTANCE module_ = nullptr;
    HBITMAP m_bmpSplash = nullptr;
    bool modal_ = false;
    bool ending_ = false;
    std::u16string installer_;
};

// Starts the installer file from the launcher's own folder.
using InstallerStarter = std::function<void(const std::u16string& fileName)>;

// Raises a splash already showing, else runs one and then starts what it
// chose through `start`; always FALSE, as the process then ends.
BOOL AutorunInitInstance(const InstallerStarter& start);

// The program's starter: the file in the folder of the running program, by
// its full quoted path, never through the program search.
void StartInstallerBesideProgram(const std::u16string& fileName);
