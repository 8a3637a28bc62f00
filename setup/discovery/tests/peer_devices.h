// Devices on the far side of a test's network namespace pair: the link
// between our side (10.9.0.1) and the devices' side (10.9.0.2), and snmpd
// started there with its own configuration and persistent folder.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace discovery_testing {

// The setup script of a namespace pair: our side 10.9.0.1, the devices'
// side 10.9.0.2, IPv6 link-local addresses usable at once.
extern const char* const kPeerLinkSetup;

// The same on a /16, the devices' side holding `addresses` (each a /16).
std::string PeerLinkWithAddresses(const std::vector<std::string>& addresses);
// `count` addresses from 10.9.`third`.1 on, 250 to a third part.
std::vector<std::string> PeerAddresses(int third, int count);

// Runs `run` in a process of its own in the peer namespace; `run` never
// returns. The process's id, or -1.
template <class Run> pid_t StartInPeer(Run run);

// Ends a process started in the peer and waits for it.
void StopPeerProcess(pid_t pid);

// The sysObjectID of a device of the second enterprise, and of one of the
// maker's own (its enterprise arc, then a model arc).
constexpr const char* kSecondEnterpriseDevice = ".1.3.6.1.4.1.118303.2.1.1.1";
constexpr const char* kMakerDevice = ".1.3.6.1.4.1.99999.1.7";

// snmpd in the peer namespace answering as the device `sysObjectId` with
// this sysName and sysDescr; its configuration and persistent state live in
// `folder`. Returns once it answers 10.9.0.2:161 (or -1 when it never does).
pid_t StartSnmpd(const std::filesystem::path& folder, const std::string& sysName, const std::string& sysDescr,
                 const std::string& sysObjectId = kSecondEnterpriseDevice);

} // namespace discovery_testing

#include <unistd.h>

#include "platform_testing/network_namespace.h"

template <class Run> pid_t discovery_testing::StartInPeer(Run run) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (!platform_testing::EnterPeerNamespace())
            _exit(3);
        run();
    }
    return pid;
}
