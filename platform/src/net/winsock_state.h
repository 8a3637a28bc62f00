// What the Windows Sockets calls share: whether start-up ran, and the
// host's error numbers in Windows' terms.
#pragma once

namespace platform::net {

// True while the process holds at least one WSAStartup.
bool WinsockStarted();
// Closes every socket of the process, as the last WSACleanup does.
void CloseAllSockets();
// The Windows Sockets error for a host errno value.
int WsaErrorOf(int hostError);

} // namespace platform::net
