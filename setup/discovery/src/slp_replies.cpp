#include "setup_discovery/slp_replies.h"

#include <algorithm>

#include "setup_discovery/device_addresses.h"

std::string GetSlpValue(std::span<const std::uint8_t> datagram, std::string_view key, char end) {
    const auto found = std::search(datagram.begin(), datagram.end(), key.begin(), key.end(),
                                   [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); });
    if (key.empty() || found == datagram.end())
        return {};
    const auto valueStart = found + static_cast<std::ptrdiff_t>(key.size());
    const auto window = std::min<std::size_t>(kSlpValueWindow, static_cast<std::size_t>(datagram.end() - valueStart));
    const auto windowEnd = valueStart + static_cast<std::ptrdiff_t>(window);
    const auto valueEnd = std::find(valueStart, windowEnd, static_cast<std::uint8_t>(end));
    if (valueEnd == windowEnd || std::find(valueStart, valueEnd, std::uint8_t{0}) != valueEnd)
        return {};
    return std::string(valueStart, valueEnd);
}

std::string GetSlpIpAddress(std::span<const std::uint8_t> datagram, std::string_view key) {
    std::string address = GetSlpValue(datagram, key, ')');
    return IsDeviceIPv4Address(address) ? address : std::string();
}

std::optional<SlpDevice> ReadSlpDevice(std::span<const std::uint8_t> datagram, std::size_t minimumBytes,
                                       bool wantAddress) {
    if (datagram.size() < minimumBytes)
        return std::nullopt;
    SlpDevice device{GetSlpValue(datagram, "MDL:", ';'), GetSlpValue(datagram, "(printer-name=", ')'), {}};
    if (device.model.empty())
        return std::nullopt;
    // A name that can't stand for the printer's address leaves it listed by that address.
    if (!IsAnnouncedPrinterName(device.printerName, kSlpValueWindow - 1))
        device.printerName.clear();
    if (wantAddress) {
        device.address = GetSlpIpAddress(datagram, "x-ip-addr=");
        if (device.address.empty())
            return std::nullopt;
    }
    return device;
}
