// The network search against many devices in a namespace pair, on the real
// clock, beside its floors in the same run: the same search on a silent
// network, and the bare waits the search must pay on a socket nobody sends
// to. Goals: the search within the silent network's time + 10 %, and under
// 50 ms besides its waits.
//
// SNMP: 300 devices, one of them answering every request twice, one
// answering the description query with junk and one answering its name
// and its description each only after 1.5 s (a printer waking up); the
// bare wait is 5 s of silence after the last new responder. SLP: 300 printers answering each of the four requests at
// once; the bare waits are the 3 s over which the requests go out and the
// 5 s of silence after them.
//
// The drain: answers queued on a socket taken by the search's receiver,
// beside a bare recvfrom loop on a host socket with the same buffer (the
// floor), interleaved. Goal: at least half the bare loop's rate.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../../../bench/interleaved.h"
#include "../src/search_socket.h"
#include "bare_sockets.h"
#include "../tests/peer_devices.h"
#include "../tests/slp_responder.h"
#include "../tests/snmp_answers.h"
#include "../tests/snmp_responder.h"
#include "platform/handles.h"
#include "platform/sync.h"
#include "platform/winsock.h"
#include "platform_testing/network_namespace.h"
#include "platform_testing/temp_machine.h"
#include "setup_discovery/network_search.h"
#include "setup_discovery/receive_phase.h"
#include "setup_engine/engine_reset.h"
#include "setup_engine/setup_config.h"

namespace {

constexpr DWORD kSlpSendingMs = 1000 + 500 + 1000 + 500;

std::vector<discovery_testing::ScriptedDevice> SnmpDevices() {
    std::vector<discovery_testing::ScriptedDevice> out;
    for (const std::string& a : discovery_testing::PeerAddresses(1, 300))
        out.emplace_back(a);
    out[297].copies = 2;             // answers every request twice
    out[298].junkDescription = true; // no good answer: not listed
    out[299].answerDelayMs = 1500;   // wakes up
    return out;
}

std::vector<discovery_testing::SlpPrinter> SlpPrinters() {
    std::vector<discovery_testing::SlpPrinter> out;
    for (const std::string& a : discovery_testing::PeerAddresses(1, 300))
        out.push_back({a, {discovery_testing::SlpAttributeReply("7306", "PRN-01", a)}});
    return out;
}

// The waits alone: receives timing out on a socket nobody sends to.
void BareWaits(DWORD ms) {
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    char buffer[64];
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
    recv(s, buffer, sizeof buffer, 0);
    closesocket(s);
    WSACleanup();
}

struct Run {
    std::vector<std::string> addresses;         // of the devices' side
    std::function<void(int readyFd)> serve;     // the devices, in the peer namespace
    std::u16string platformType;                // "1" SNMP, "0" SLP
    DWORD bareWaitMs;
};

// Times the search against the devices, then on a silent network, then its
// bare waits; `times` and `silentSeconds` add up the iterations.
void RunSearch(benchmark::State& state, const Run& run) {
    platform_testing::TempMachine machine;
    ResetSetupEngine();
    const std::string xml = "<SERTUP_INFO><NETMDL><MDL ID=\"M7306\">7306</MDL></NETMDL></SERTUP_INFO>";
    LoadSetupConfigBytes(xml.data(), xml.size());
    bench::Interleaved times;
    double silentSeconds = 0;
    for (auto _ : state) {
        // The child in the namespace reports "work silent floor found" as its message.
        const auto body = [&]() -> std::string {
            int ready[2];
            if (pipe(ready) != 0)
                return "no pipe";
            const pid_t devices = fork();
            if (devices == 0) {
                close(ready[0]);
                if (!platform_testing::EnterPeerNamespace())
                    _exit(3);
                run.serve(ready[1]);
                _exit(4);
            }
            close(ready[1]);
            char byte = 0;
            if (read(ready[0], &byte, 1) != 1)
                return "the devices did not start";
            NetPrinterList found;
            const double work = bench::Seconds([&] { SearchPrintersIPv4(found, u"M7306", run.platformType); });
            kill(devices, SIGTERM);
            waitpid(devices, nullptr, 0);
            NetPrinterList none;
            const double silent = bench::Seconds([&] { SearchPrintersIPv4(none, u"M7306", run.platformType); });
            const double floor = bench::Seconds([&] { BareWaits(run.bareWaitMs); });
            return std::to_string(work) + " " + std::to_string(silent) + " " + std::to_string(floor) + " " +
                   std::to_string(found.size());
        };
        const platform_testing::NamespaceOutcome outcome =
            platform_testing::RunInNetworkNamespace(discovery_testing::PeerLinkWithAddresses(run.addresses), body);
        double work = 0, silent = 0, floor = 0;
        int found = 0;
        if (!outcome.ran ||
            std::sscanf(outcome.message.c_str(), "%lf %lf %lf %d", &work, &silent, &floor, &found) != 4) {
            state.SkipWithError(("no namespace run: " + outcome.message).c_str());
            break;
        }
        times.work += work;
        times.floor += floor;
        silentSeconds += silent;
        state.counters["devices_found"] = found;
    }
    times.Report(state, "search within the silent network's time + 10 %; work_ms - floor_ms under 50");
    const double n = static_cast<double>(state.iterations());
    if (n > 0) {
        state.counters["beyond_waits_ms"] = 1000 * (times.work - times.floor) / n;
        state.counters["silent_ms"] = 1000 * silentSeconds / n;
        state.counters["silent_ratio"] = silentSeconds > 0 ? times.work / silentSeconds : 0;
    }
    ResetSetupEngine();
}

void BM_SnmpSearch300Devices(benchmark::State& state) {
    const std::vector<discovery_testing::ScriptedDevice> devices = SnmpDevices();
    std::vector<std::string> addresses;
    for (const auto& d : devices)
        addresses.push_back(d.address);
    RunSearch(state, {addresses,
                      [&](int ready) {
                          discovery_testing::RunSnmpDevices(devices, "office", "Laser 7306 series", ready);
                      },
                      u"1", kSilenceMs});
}
BENCHMARK(BM_SnmpSearch300Devices)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SlpSearch300Printers(benchmark::State& state) {
    const std::vector<discovery_testing::SlpPrinter> printers = SlpPrinters();
    RunSearch(state, {discovery_testing::PeerAddresses(1, 300), [&](int ready) { discovery_testing::RunSlpPrinters(printers, ready); },
                      u"0", kSlpSendingMs + kSilenceMs});
}
BENCHMARK(BM_SlpSearch300Printers)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrainQueuedAnswers(benchmark::State& state) {
    constexpr int kQueued = 1000; // fits in the buffer: none is dropped
    constexpr int kRounds = 50;
    constexpr int kBufferBytes = 4 << 20; // as the search asks for
    platform_testing::TempMachine machine;
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
    const std::string answer = discovery_testing::SnmpGetResponse(2, 0x06, discovery_testing::SecondObjectId());
    // As the wizard's pages build it: with the manual-reset event that
    // stops the search, which the receiver looks at before each datagram.
    const bool withStop = state.range(0) != 0;
    HANDLE stop = withStop ? CreateEventW(nullptr, TRUE, FALSE, nullptr) : nullptr;
    SearchLimits limits;
    limits.stop = stop;
    auto receiver = std::make_unique<SearchReceiver>(limits);
    auto searchSocket = std::make_unique<SearchSocket>(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in searchAt{};
    searchAt.sin_family = AF_INET;
    searchAt.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof searchAt;
    bind(searchSocket->Handle(), reinterpret_cast<const sockaddr*>(&searchAt), sizeof searchAt);
    getsockname(searchSocket->Handle(), reinterpret_cast<sockaddr*>(&searchAt), &length);
    receiver->Add(std::move(searchSocket));
    unsigned short barePort = 0, senderPort = 0;
    const int bare = bench_net::BareSocket(kBufferBytes, barePort);
    const int sender = bench_net::BareSocket(kBufferBytes, senderPort);
    bench::Interleaved times;
    long long taken = 0, bareTaken = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            bench_net::SendCopies(sender, answer, ntohs(searchAt.sin_port), kQueued);
            times.work += bench::Seconds([&] {
                for (int i = 0; i < kQueued; ++i) {
                    if (receiver->Receive(1000) != SearchReceiver::Outcome::Datagram)
                        break;
                    taken += !receiver->LastArrival().datagram.bytes().empty();
                }
            });
            bench_net::SendCopies(sender, answer, barePort, kQueued);
            times.floor += bench::Seconds([&] { bareTaken += bench_net::BareDrain(bare, kQueued); });
        }
    }
    times.Report(state, std::string(withStop ? "with the wizard's stop event: " : "without a stop event: ") +
                            "the search's drain at least half the bare recvfrom loop's rate: ratio at most 2");
    state.counters["drained"] = static_cast<double>(taken);
    state.counters["bare_drained"] = static_cast<double>(bareTaken);
    if (times.work > 0 && times.floor > 0) {
        state.counters["drain_per_s"] = static_cast<double>(taken) / times.work;
        state.counters["bare_per_s"] = static_cast<double>(bareTaken) / times.floor;
        state.counters["rate_of_bare"] = times.floor / times.work;
    }
    receiver.reset();
    if (stop)
        CloseHandle(stop);
    bench_net::CloseBare(bare);
    bench_net::CloseBare(sender);
    WSACleanup();
}
BENCHMARK(BM_DrainQueuedAnswers)->ArgName("stop_event")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
