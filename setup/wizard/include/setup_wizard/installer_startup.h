// The installer process's start-up: command line, location check, single
// instance, the frame's window class and one modal frame.
#pragma once

#include "platform/win_types.h"

// Window class and mutex shared by install and uninstall mode, so the two
// never run at once.
inline constexpr const WCHAR* kInstallFrameClass = u"TALLOW SFP WNDCLASS_INS";
inline constexpr const WCHAR* kUninstallFrameClass = u"TALLOW SFP WNDCLASS_UNI";
inline constexpr const WCHAR* kInstallerMutexName = u"Local\\SFP_TALLOW_FLAG_INS";

// The start-up sequence of the running build; always FALSE, as the process
// ends with its frame.
BOOL InstallerInitInstance();

// The install frame's class: the dialog class under the frame's own name,
// so a second installer finds the running frame.
void RegisterInstallFrameClass();

// The single-instance mutex held for the frame's life.
HANDLE InstallerMutex();
// Releases and closes it (before a successor starts); TakeBackInstallerMutex
// creates it again when that successor could not start.
void ReleaseInstallerMutex();
void TakeBackInstallerMutex();
