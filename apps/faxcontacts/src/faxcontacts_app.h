// The program: start-up, the modal address book, and the exit code that
// tells FaxProps how the window was left.
#pragma once

#include "platform/win_types.h"

inline constexpr int kExitSent = 0;
inline constexpr int kExitCancelled = 2;
inline constexpr int kExitFailed = -1;

BOOL StartWindowsSockets();

class CFaxContactsApp {
public:
    HMODULE m_hLangDll = nullptr;
    int m_nExitCode = kExitFailed;
    // Starts Windows Sockets for the device link (version 2.2).
    BOOL (*m_startSockets)() = StartWindowsSockets;
    bool m_bSocketsStarted = false;

    // Parses the command line, runs the window and hands the result over;
    // always FALSE: no message loop runs after the window.
    BOOL InitInstance();
    // Frees the language library, ends Windows Sockets; the process exit code.
    int ExitInstance();
};
