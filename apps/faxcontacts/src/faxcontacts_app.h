// The program: start-up, the modal address book, and the exit code that
// tells FaxProps how the window was left.
#pragma once

#include "platform/win_types.h"

inline constexpr int kExitSent = 0;
inline constexpr int kExitCancelled = 2;
inline constexpr int kExitFailed = -1;

class CFaxContactsApp {
public:
    HMODULE m_hLangDll = nullptr;
    int m_nExitCode = kExitFailed;
    // Starts the sockets the device link uses; POSIX sockets need nothing.
    BOOL (*m_startSockets)() = [] { return TRUE; };

    // Parses the command line, runs the window and hands the result over;
    // always FALSE: no message loop runs after the window.
    BOOL InitInstance();
    // Frees the language library; the process exit code.
    int ExitInstance();
};
