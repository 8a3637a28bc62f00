#include "snmp_responder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <deque>
#include <map>

#include "peer_send.h"
#include "snmp_answers.h"

namespace discovery_testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kQueryArcOffset = 36; // x of 1.3.6.1.2.1.1.x.0 in our requests
const std::string kJunk("\x30\x10junk, not SNMP at all", 24);
// sysObjectID 1.3.6.1.4.1.8072.3.2.10, a general-purpose agent's.
const std::string kOtherAgentOid = {0x2B, 0x06, 0x01, 0x04, 0x01, static_cast<char>(0xBF), 0x08, 0x03, 0x02, 0x0A};

struct Send {
    std::string bytes;
    sockaddr_in to;
    in_addr from;
};

// What a device sends for one request, in order, each after its delay.
std::vector<std::pair<int, std::string>> Answers(const ScriptedDevice& device, std::uint8_t arc,
                                                 const std::string& sysName, const std::string& sysDescr) {
    std::vector<std::pair<int, std::string>> out;
    const auto copies = [&](int delayMs, const std::string& answer) {
        for (int copy = 0; copy < device.copies; ++copy)
            out.emplace_back(delayMs, answer);
    };
    if (arc == 2) {
        if (device.preamble == Preamble::Junk)
            out.emplace_back(0, kJunk);
        else if (device.preamble == Preamble::OtherAgent)
            out.emplace_back(0, SnmpGetResponse(2, 0x06, kOtherAgentOid));
        copies(0, SnmpGetResponse(2, 0x06, SecondObjectId()));
    } else if (arc == 1 && device.junkDescription) {
        copies(device.answerDelayMs, kJunk);
    } else if (arc == 5) {
        copies(device.answerDelayMs, SnmpGetResponse(5, 0x04, device.sysName.empty() ? sysName : device.sysName));
    } else if (arc == 1) {
        copies(device.answerDelayMs, SnmpGetResponse(1, 0x04, device.sysDescr.empty() ? sysDescr : device.sysDescr));
    }
    return out;
}

} // namespace

void RunSnmpDevices(const std::vector<ScriptedDevice>& devices, const std::string& sysName,
                    const std::string& sysDescr, int readyFd, const std::string& requestLog, int broadcastPerSecond) {
    const int fd = DeviceSocket(161);
    if (fd < 0)
        std::_Exit(2);
    const int log = requestLog.empty() ? -1 : ::open(requestLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    std::vector<in_addr> addresses(devices.size());
    for (std::size_t i = 0; i < devices.size(); ++i)
        ::inet_pton(AF_INET, devices[i].address.c_str(), &addresses[i]);
    std::multimap<Clock::time_point, Send> due; // answers not yet sent, by when they go
    struct Flood {
        Send junk;
        int left;
        Clock::time_point next;
    };
    std::vector<Flood> floods;
    // Answers going out now. Each device is a machine of its own: one asked
    // directly answers at once, however many are still answering the
    // broadcast, which goes out one device's answers at a time.
    std::deque<Send> direct;
    std::deque<std::vector<Send>> broadcast;
    Clock::time_point nextBroadcast = Clock::now(); // when the next device's answers may go
    const char one = 1;
    [[maybe_unused]] ssize_t written = ::write(readyFd, &one, 1);
    for (;;) {
        for (; !direct.empty(); direct.pop_front())
            SendFrom(fd, direct.front().bytes, direct.front().to, direct.front().from);
        const Clock::time_point now = Clock::now();
        if (!broadcast.empty() && nextBroadcast <= now) {
            for (const Send& s : broadcast.front())
                SendFrom(fd, s.bytes, s.to, s.from);
            if (broadcastPerSecond > 0)
                nextBroadcast = std::max(nextBroadcast, now) +
                                std::chrono::microseconds(broadcast.front().size() * 1'000'000 / broadcastPerSecond);
            broadcast.pop_front();
        }
        while (!due.empty() && due.begin()->first <= now) {
            const Send& s = due.begin()->second;
            SendFrom(fd, s.bytes, s.to, s.from);
            due.erase(due.begin());
        }
        for (Flood& f : floods)
            for (; f.left > 0 && f.next <= now; --f.left, f.next += std::chrono::milliseconds(1))
                SendFrom(fd, f.junk.bytes, f.junk.to, f.junk.from);
        std::erase_if(floods, [](const Flood& f) { return f.left == 0; });
        Clock::time_point wake = Clock::time_point::max();
        if (!due.empty())
            wake = due.begin()->first;
        if (!broadcast.empty())
            wake = std::min(wake, nextBroadcast);
        for (const Flood& f : floods)
            wake = std::min(wake, f.next);
        const int waitMs =
            wake == Clock::time_point::max()
                ? -1
                : static_cast<int>(std::max<long long>(
                      0, std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()).count()));
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, waitMs) <= 0)
            continue;
        char request[1024];
        sockaddr_in from{};
        in_addr to{};
        if (ReceiveAt(fd, request, sizeof request, from, to) <= static_cast<long>(kQueryArcOffset))
            continue;
        const auto arc = static_cast<std::uint8_t>(request[kQueryArcOffset]);
        char line[64];
        const int n = std::snprintf(line, sizeof line, "%u %s\n", unsigned{arc}, ::inet_ntoa(to));
        if (log >= 0 && n > 0)
            written = ::write(log, line, static_cast<std::size_t>(n));
        const Clock::time_point asked = Clock::now();
        for (std::size_t i = 0; i < devices.size(); ++i) {
            if (arc != 2 && addresses[i].s_addr != to.s_addr)
                continue; // asked of another device
            if (arc == 2 && devices[i].floodDatagrams > 0)
                floods.push_back({{kJunk, from, addresses[i]}, devices[i].floodDatagrams, asked});
            std::vector<Send> now;
            for (const auto& [delayMs, answer] : Answers(devices[i], arc, sysName, sysDescr)) {
                const Send s{answer, from, addresses[i]};
                if (delayMs == 0)
                    now.push_back(s);
                else
                    due.emplace(asked + std::chrono::milliseconds(delayMs), s);
            }
            if (arc == 2)
                broadcast.push_back(std::move(now));
            else
                direct.insert(direct.end(), now.begin(), now.end());
        }
    }
}

void RunSnmpResponders(const std::vector<std::string>& addresses, const std::string& sysName,
                       const std::string& sysDescr, int readyFd) {
    RunSnmpDevices(std::vector<ScriptedDevice>(addresses.begin(), addresses.end()), sysName, sysDescr,
                   readyFd);
}

} // namespace discovery_testing
