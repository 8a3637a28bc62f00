// TCP ports on loopback for tests. UnansweredTcpPort never accepts a
// connection, as a device that hangs: its listen queue is kept full, so the
// host drops further connection requests and a connect stays under way
// until it gives up.
#pragma once

namespace platform_testing {

// A host socket listening on 127.0.0.1 at `port` (0: a free port, which
// `port` then holds), with room for `backlog` connections waiting to be
// accepted; -1 when it could not be made.
int ListenOnLoopback(int backlog, int& port);

class UnansweredTcpPort {
public:
    // `port` 0: a free port; a fixed one (a device's 9100) in a network namespace of the test's own.
    explicit UnansweredTcpPort(int port = 0);
    ~UnansweredTcpPort();
    UnansweredTcpPort(const UnansweredTcpPort&) = delete;
    UnansweredTcpPort& operator=(const UnansweredTcpPort&) = delete;

    int Port() const { return port_; }

private:
    int listener_ = -1;
    int filler_ = -1; // the one connection the queue holds, never accepted
    int port_ = 0;
};

} // namespace platform_testing
