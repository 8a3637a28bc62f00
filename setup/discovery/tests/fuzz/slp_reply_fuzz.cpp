// libFuzzer target: any bytes as an SLP attribute reply, read as the IPv4
// and the IPv6 search read it.
#include <cstdint>
#include <cstdlib>

#include "setup_discovery/device_addresses.h"
#include "setup_discovery/slp_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> datagram(data, size);
    for (bool ipv6 : {false, true}) {
        const auto device =
            ReadSlpDevice(datagram, ipv6 ? kSlpMinimumReplyIPv6 : kSlpMinimumReplyIPv4, ipv6);
        if (!device)
            continue;
        const bool nameUsable =
            device->printerName.empty() || IsAnnouncedPrinterName(device->printerName, kSlpValueWindow - 1);
        if (device->model.empty() || device->model.size() >= kSlpValueWindow || !nameUsable ||
            (ipv6 && !IsDeviceIPv4Address(device->address)))
            std::abort();
    }
    return 0;
}
