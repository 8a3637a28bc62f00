// Start-up, clean-up and the last error of Windows Sockets.
#include <atomic>
#include <cstring>

#include "net/winsock_state.h"
#include "platform/win_errors.h"
#include "platform/winsock.h"

namespace platform::net {
namespace {
std::atomic<int> g_startups{0};
} // namespace

bool WinsockStarted() { return g_startups.load() > 0; }

} // namespace platform::net

int WSAStartup(WORD versionRequested, LPWSADATA data) {
    const BYTE major = LOBYTE(versionRequested), minor = HIBYTE(versionRequested);
    if (!data)
        return WSAEFAULT;
    if (major < 1)
        return WSAVERNOTSUPPORTED;
    std::memset(data, 0, sizeof *data);
    // Versions above 2.2 get 2.2, the highest served.
    data->wVersion = major > 2 || (major == 2 && minor > 2) ? MAKEWORD(2, 2) : versionRequested;
    data->wHighVersion = MAKEWORD(2, 2);
    std::strcpy(data->szDescription, "WinSock 2.0");
    std::strcpy(data->szSystemStatus, "Running");
    ++platform::net::g_startups;
    return 0;
}

int WSACleanup() {
    int count = platform::net::g_startups.load();
    while (count > 0 && !platform::net::g_startups.compare_exchange_weak(count, count - 1)) {
    }
    if (count <= 0) {
        WSASetLastError(WSANOTINITIALISED);
        return SOCKET_ERROR;
    }
    if (count == 1)
        platform::net::CloseAllSockets(); // the last clean-up takes the process's sockets with it
    return 0;
}

// Windows keeps one last error per thread for both.
int WSAGetLastError() { return static_cast<int>(GetLastError()); }
void WSASetLastError(int error) { SetLastError(static_cast<DWORD>(error)); }
