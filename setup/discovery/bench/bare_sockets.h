// The host's own datagram sockets on loopback, for the floor a search's
// receive is set beside. No host headers here: they and the platform's
// Windows Sockets header can't meet in one file.
#pragma once

#include <string>

namespace bench_net {

// A datagram socket on a loopback port of its own with this receive
// buffer; its port (host order) in `port`. -1 on failure.
int BareSocket(int receiveBuffer, unsigned short& port);
void CloseBare(int fd);
// Sends `bytes` `copies` times from `fd` to loopback `port`.
void SendCopies(int fd, const std::string& bytes, unsigned short port, int copies);
// Receives `count` datagrams with recvfrom; how many arrived.
int BareDrain(int fd, int count);

} // namespace bench_net
