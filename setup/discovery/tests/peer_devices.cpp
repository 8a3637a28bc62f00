#include "peer_devices.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "platform/winsock.h"
#include "setup_discovery/discovery_requests.h"

namespace discovery_testing {

const char* const kPeerLinkSetup =
    "sysctl -qw net.ipv6.conf.default.accept_dad=0 && "
    "nsenter -t $PEER -n sysctl -qw net.ipv6.conf.default.accept_dad=0 && "
    "ip link add zv0 type veth peer name zv1 && ip link set zv1 netns $PEER && "
    "ip addr add 10.9.0.1/24 dev zv0 && ip link set zv0 up && "
    "nsenter -t $PEER -n ip addr add 10.9.0.2/24 dev zv1 && nsenter -t $PEER -n ip link set zv1 up";

std::string PeerLinkWithAddresses(const std::vector<std::string>& addresses) {
    std::string list;
    for (const std::string& a : addresses)
        list += " " + a;
    return "sysctl -qw net.ipv6.conf.default.accept_dad=0 && "
           "nsenter -t $PEER -n sysctl -qw net.ipv6.conf.default.accept_dad=0 && "
           "ip link add zv0 type veth peer name zv1 && ip link set zv1 netns $PEER && "
           "ip addr add 10.9.0.1/16 dev zv0 && ip link set zv0 up && nsenter -t $PEER -n ip link set zv1 up && "
           "printf 'addr add %s/16 dev zv1\\n'" +
           list + " | nsenter -t $PEER -n ip -batch -";
}

std::vector<std::string> PeerAddresses(int third, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back("10.9." + std::to_string(third + i / 250) + "." + std::to_string(i % 250 + 1));
    return out;
}

namespace {

// Asks the device directly until it answers (each wait 1 s on the platform clock).
bool AnswersSnmp() {
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    const DWORD timeout = 1000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    sockaddr_in device{};
    device.sin_family = AF_INET;
    device.sin_port = htons(161);
    device.sin_addr.s_addr = inet_addr("10.9.0.2");
    bool answered = false;
    for (int i = 0; i < 50 && !answered; ++i) {
        const auto request = BuildSnmpGetRequest(SnmpQuery::Name);
        sendto(s, reinterpret_cast<const char*>(request.data()), static_cast<int>(request.size()), 0,
               reinterpret_cast<const sockaddr*>(&device), sizeof device);
        char answer[1024];
        answered = recv(s, answer, sizeof answer, 0) > 0;
    }
    closesocket(s);
    WSACleanup();
    return answered;
}

} // namespace

void StopPeerProcess(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

pid_t StartSnmpd(const std::filesystem::path& folder, const std::string& sysName, const std::string& sysDescr,
                 const std::string& sysObjectId) {
    std::filesystem::create_directories(folder / "persistent");
    const std::filesystem::path conf = folder / "snmpd.conf";
    std::ofstream(conf) << "agentAddress udp:161\nrocommunity public\nsysName " << sysName << "\nsysDescr "
                        << sysDescr << "\nsysObjectID " << sysObjectId << "\n";
    const std::string persistent = (folder / "persistent").string();
    const pid_t pid = StartInPeer([&] {
        setenv("SNMP_PERSISTENT_DIR", persistent.c_str(), 1);
        setenv("MIBS", "", 1); // no MIB files: quicker and quiet
        setenv("MIBDIRS", persistent.c_str(), 1);
        execlp("snmpd", "snmpd", "-f", "-Lf", "/dev/null", "-C", "-c", conf.c_str(), "--master=none",
               static_cast<char*>(nullptr));
        _exit(4);
    });
    if (AnswersSnmp())
        return pid;
    StopPeerProcess(pid);
    return -1;
}

} // namespace discovery_testing
