#include "loopback_printer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform_testing/network_namespace.h"
#include "setup_discovery/discovery_requests.h"

namespace zeruv_run {
namespace {

// Whether the agent process has ended; left to Stop to reap.
bool Ended(pid_t agent) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(agent), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == agent;
}

// Asks the agent for its name until it answers (a tenth of a second each)
// or ends: snmpd takes a moment to start, longer on a busy machine, so it
// is given two minutes.
bool AgentAnswers(pid_t process) {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0)
        return false;
    const timeval tenth{0, 100000};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tenth, sizeof tenth);
    sockaddr_in agent{};
    agent.sin_family = AF_INET;
    agent.sin_port = htons(161);
    ::inet_pton(AF_INET, kPrinterAddress, &agent.sin_addr);
    const auto request = BuildSnmpGetRequest(SnmpQuery::Name);
    bool answered = false;
    for (int i = 0; i < 1200 && !answered && !Ended(process); ++i) {
        ::sendto(s, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&agent), sizeof agent);
        char answer[512];
        answered = ::recv(s, answer, sizeof answer, 0) > 0;
    }
    ::close(s);
    return answered;
}

} // namespace

bool LoopbackPrinter::EnterNetwork(std::string& error) {
    static std::string why;
    static const bool entered = platform_testing::EnterOwnNetworkNamespace(why);
    if (!entered)
        error = "cannot make a network of its own for the printer: " + why;
    return entered;
}

bool LoopbackPrinter::Start(const std::filesystem::path& folder, const std::string& name,
                            const std::string& description, std::string& error) {
    if (!EnterNetwork(error))
        return false;
    const std::string addAddress = std::string("ip addr replace ") + kComputerAddress + "/8 dev lo";
    if (std::system(addAddress.c_str()) != 0) {
        error = std::string("cannot give this computer the address ") + kComputerAddress;
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder / "persistent", ec);
    const std::string conf = (folder / "snmpd.conf").string(), persistent = (folder / "persistent").string();
    // A device of the second enterprise the search knows, answering on every address.
    std::ofstream(conf) << "agentAddress udp:161\nrocommunity public\nsysName " << name << "\nsysDescr "
                        << description << "\nsysObjectID .1.3.6.1.4.1.118303.2.1.1.1\n";
    const pid_t mainJob = ::getpid();
    agent_ = ::fork();
    if (agent_ == 0) {
        // The printer goes when the main job does, however it ends (Ctrl-C).
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != mainJob)
            ::_exit(0);
        ::setenv("SNMP_PERSISTENT_DIR", persistent.c_str(), 1);
        ::setenv("MIBS", "", 1); // no MIB files: quicker and quiet
        ::setenv("MIBDIRS", persistent.c_str(), 1);
        ::execlp("snmpd", "snmpd", "-f", "-Lf", "/dev/null", "-C", "-c", conf.c_str(), "--master=none",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (agent_ < 0 || !AgentAnswers(agent_)) {
        Stop();
        error = "the printer's SNMP agent (snmpd) does not answer at " + std::string(kPrinterAddress);
        return false;
    }
    return true;
}

void LoopbackPrinter::Stop() {
    if (agent_ <= 0)
        return;
    ::kill(agent_, SIGTERM);
    ::waitpid(agent_, nullptr, 0);
    agent_ = -1;
}

} // namespace zeruv_run
