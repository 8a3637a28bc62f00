// libFuzzer target: any bytes as a packet on the ping's raw socket.
#include <cstdint>

#include "setup_discovery/icmp_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IsOurEchoReply({data, size}, 0x7F000001, 0x1234, 0x0001);
    return 0;
}
