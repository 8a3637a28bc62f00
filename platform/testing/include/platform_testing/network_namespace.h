// Runs a piece of a test in a network namespace of its own (with a user
// namespace, so no privilege is needed where the host allows them): a child
// process unshares, runs shell commands that lay out its links, then the body.
//
// A second namespace stands beside it as the peer side, for devices on the
// other end of a link: the setup script finds its holder's process id in
// $PEER ("ip link set zv1 netns $PEER", "nsenter -t $PEER -n <command>"), and
// a process the body forks joins it with EnterPeerNamespace. Everything the
// child started ends with it, also when the child dies (a sanitizer's report,
// a crash), and the child ends when the test process does, so a failed test
// never leaves a process behind that holds the run.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform_testing {

struct NamespaceOutcome {
    bool ran = false;      // false: the host refuses namespaces (reason in `message`)
    std::string message;   // the body's failure text, empty when it passed
};

// `setup` is a shell script run inside the namespace before `body`; `body`
// returns the empty text when it passed, else what went wrong.
NamespaceOutcome RunInNetworkNamespace(const std::string& setup, const std::function<std::string()>& body);

// Moves the calling process, which must have no second thread, into a
// network namespace of its own (with a user namespace, so no privilege is
// needed where the host allows them) with its loopback up. False with the
// reason in `why` when the host refuses.
bool EnterOwnNetworkNamespace(std::string& why);

// In a process forked inside RunInNetworkNamespace's body: moves it to the
// peer namespace; false when that fails.
bool EnterPeerNamespace();

} // namespace platform_testing

// Skips the test when namespaces are refused, else fails it with the body's text.
#define EXPECT_IN_NETWORK_NAMESPACE(setup, body)                                          \
    do {                                                                                  \
        auto outcome_ = platform_testing::RunInNetworkNamespace((setup), (body));              \
        if (!outcome_.ran)                                                                \
            GTEST_SKIP() << "network namespaces not permitted here: " << outcome_.message; \
        EXPECT_EQ(outcome_.message, "");                                                  \
    } while (0)
