// A device's TCP port on loopback, written on the host's own sockets (not
// the platform's): it accepts one connection and does what the test says.
#pragma once

#include <memory>
#include <string>

namespace net_testing {

class TcpPeer {
public:
    TcpPeer(); // listening on 127.0.0.1, a free port
    ~TcpPeer();
    TcpPeer(const TcpPeer&) = delete;
    TcpPeer& operator=(const TcpPeer&) = delete;

    int Port() const;
    // Waits for the connection (at most a few seconds); false when none came.
    bool Accept();
    bool Send(const std::string& bytes);
    // Reads until `count` bytes or the end of the stream; what arrived.
    std::string Receive(std::size_t count);
    // True when the stream has ended (the other side shut down sending).
    bool SawEnd();
    void Close(); // the connection, gracefully
    void Reset(); // the connection, with a reset

private:
    int listener_ = -1;
    int connection_ = -1;
    int port_ = 0;
};

} // namespace net_testing
