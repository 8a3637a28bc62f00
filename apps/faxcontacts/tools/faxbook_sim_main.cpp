// Serves a simulated device phone book on a loopback port, for trying the
// address book against a device by hand:
//   faxbook-sim [--port N] [--entries N] [--groups N] [--write-status N] [--silent] [--chunk N]
// Prints the port it listens on and serves until its input closes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "device_simulator.h"

int main(int argc, char** argv) {
    if (std::find(argv + 1, argv + argc, std::string_view("--help")) != argv + argc) {
        std::fputs("usage: faxbook-sim [--port N] [--entries N] [--groups N] [--write-status N] [--silent]\n"
                   "                   [--chunk N]\n"
                   "Serves a simulated device phone book (--entries speed dials and --groups groups,\n"
                   "20 and 3 when not given) on 127.0.0.1, port 9100 unless given (0: any free port);\n"
                   "prints the port and serves until its input closes. --write-status answers writes\n"
                   "with that status, --silent answers nothing, --chunk sends replies in pieces of N\n"
                   "bytes.\n"
                   "  --help  print this and do nothing else\n",
                   stdout);
        return 0;
    }
    DeviceSimulator device;
    int port = 9100, entries = 20, groups = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--silent") {
            device.script.silent = true;
        } else if (hasValue && arg == "--port") {
            port = std::atoi(argv[++i]);
        } else if (hasValue && arg == "--entries") {
            entries = std::atoi(argv[++i]);
        } else if (hasValue && arg == "--groups") {
            groups = std::atoi(argv[++i]);
        } else if (hasValue && arg == "--write-status") {
            device.script.writeStatus = static_cast<std::uint32_t>(std::atoi(argv[++i]));
        } else if (hasValue && arg == "--chunk") {
            device.script.chunkSize = static_cast<std::size_t>(std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "faxbook-sim: unknown or incomplete option %s\n", arg.c_str());
            return 2;
        }
    }
    if (port < 0 || port > 65535 || entries < 0 || entries > kMaxSpeedDials || groups < 0 || groups > kMaxGroups) {
        std::fprintf(stderr, "faxbook-sim: port 0-65535, entries 0-%d, groups 0-%d\n", kMaxSpeedDials, kMaxGroups);
        return 2;
    }
    device.FillBook(entries, groups);
    SimulatorTcpServer server(device, static_cast<std::uint16_t>(port));
    if (!server.ok()) {
        std::fprintf(stderr, "faxbook-sim: cannot listen on 127.0.0.1:%d: %s\n", port, std::strerror(errno));
        return 1;
    }
    std::printf("%u\n", server.port());
    std::fflush(stdout);
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
    }
    server.Stop();
    return 0;
}
