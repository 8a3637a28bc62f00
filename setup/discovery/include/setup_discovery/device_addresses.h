// Which texts from a device's answer may become a port address or a link:
// dotted IPv4 addresses and host names only.
#pragma once

#include <string>
#include <string_view>

// Four decimal parts 0 to 255 without leading zeros, the first not 0; the
// broadcast address 255.255.255.255 is refused.
bool IsDeviceIPv4Address(std::string_view text);
// 1 to 15 letters, digits and hyphens.
bool IsHostNameText(std::string_view text);
// A dotted IPv4 address as above, or a host name that is not digits only.
bool IsDeviceName(std::string_view text);
// A printer name a device announces that may stand for its address: a
// dotted IPv4 address as above, or 1 to `maxChars` letters, digits and
// hyphens, not starting or ending with a hyphen and not digits only.
bool IsAnnouncedPrinterName(std::string_view text, std::size_t maxChars);

// What the user may type as a printer's address: a dotted IPv4 address
// (not 0.x.x.x nor the broadcast address), a host name of 1 to 15 letters,
// digits and hyphens that is not digits only, or an IPv6 address.
bool IsAcceptedPrinterAddress(std::u16string_view text);
