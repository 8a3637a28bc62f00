// The SNMP search against 20 devices in a namespace pair, on the real clock,
// beside a device that answers every request twice and one that answers
// the description query with junk, and beside its floors in the same run:
// the same search on a silent network, and the bare waits the search must
// pay (5 s of silence after the last new responder, and one per-device
// time-out for the junk device, the one device without a good answer) on a
// socket nobody sends to. Goals: the search within the silent network's
// time + 10 %, and under 50 ms besides its waits.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "../../../bench/interleaved.h"
#include "../tests/snmp_responder.h"
#include "platform/winsock.h"
#include "platform_testing/network_namespace.h"
#include "platform_testing/temp_machine.h"
#include "setup_discovery/network_search.h"
#include "setup_discovery/receive_phase.h"
#include "setup_engine/engine_reset.h"
#include "setup_engine/setup_config.h"

namespace {

constexpr int kDevices = 20;
// What answers beside them: every request twice, and junk for a description.
const char* const kTwiceDevice = "10.9.1.21";
const char* const kJunkDevice = "10.9.1.22";
constexpr int kDevicesWithoutGoodAnswer = 1; // the junk device

std::vector<discovery_testing::ScriptedDevice> Devices() {
    std::vector<discovery_testing::ScriptedDevice> out;
    for (int i = 0; i < kDevices; ++i)
        out.emplace_back("10.9.1." + std::to_string(i + 1));
    out.emplace_back(kTwiceDevice, 2);
    out.emplace_back(kJunkDevice, 1, true);
    return out;
}

std::string LinkSetup() {
    std::string setup = "ip link add zv0 type veth peer name zv1 && ip link set zv1 netns $PEER && "
                        "ip addr add 10.9.0.1/16 dev zv0 && ip link set zv0 up && "
                        "nsenter -t $PEER -n ip link set zv1 up";
    for (const auto& device : Devices())
        setup += " && nsenter -t $PEER -n ip addr add " + device.address + "/16 dev zv1";
    return setup;
}

// The waits alone: receives timing out on a socket nobody sends to.
void BareWaits() {
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    char buffer[64];
    const DWORD silence = kSilenceMs;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&silence), sizeof silence);
    recv(s, buffer, sizeof buffer, 0);
    const DWORD perDevice = kPerDeviceTimeoutMs;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&perDevice), sizeof perDevice);
    for (int i = 0; i < kDevicesWithoutGoodAnswer; ++i)
        recv(s, buffer, sizeof buffer, 0);
    closesocket(s);
    WSACleanup();
}

void BM_SnmpSearchTwentyDevices(benchmark::State& state) {
    platform_testing::TempMachine machine;
    ResetSetupEngine();
    const std::string xml = "<SERTUP_INFO><NETMDL><MDL ID=\"M7306\">7306</MDL></NETMDL></SERTUP_INFO>";
    LoadSetupConfigBytes(xml.data(), xml.size());
    bench::Interleaved times;
    double silentSeconds = 0;
    for (auto _ : state) {
        // The child in the namespace reports "work silent floor found" as its message.
        const auto body = []() -> std::string {
            int ready[2];
            if (pipe(ready) != 0)
                return "no pipe";
            const pid_t responder = fork();
            if (responder == 0) {
                close(ready[0]);
                if (!platform_testing::EnterPeerNamespace())
                    _exit(3);
                discovery_testing::RunSnmpDevices(Devices(), "office", "Laser 7306 series", ready[1]);
            }
            close(ready[1]);
            char byte = 0;
            if (read(ready[0], &byte, 1) != 1)
                return "responder did not start";
            NetPrinterList found;
            const double work = bench::Seconds([&] { SearchPrintersIPv4(found, u"M7306", u"1"); });
            kill(responder, SIGTERM);
            waitpid(responder, nullptr, 0);
            NetPrinterList none;
            const double silent = bench::Seconds([&] { SearchPrintersIPv4(none, u"M7306", u"1"); });
            const double floor = bench::Seconds(BareWaits);
            return std::to_string(work) + " " + std::to_string(silent) + " " + std::to_string(floor) + " " +
                   std::to_string(found.size());
        };
        const platform_testing::NamespaceOutcome outcome = platform_testing::RunInNetworkNamespace(LinkSetup(), body);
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
        state.counters["devices_found"] = found; // the 20 and the one answering twice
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
BENCHMARK(BM_SnmpSearchTwentyDevices)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
