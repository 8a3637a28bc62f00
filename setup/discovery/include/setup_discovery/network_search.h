// The two broadcast searches. Each clears the list, then appends the
// devices of the chosen model in the order they were accepted.
#pragma once

#include <string_view>

#include "setup_discovery/found_printers.h"
#include "setup_discovery/net_printer_record.h"

// The receive time-out of each per-device SNMP query: paid once per
// responder after its last answer; a later answer is passed over.
constexpr DWORD kPerDeviceTimeoutMs = 50;

// SNMP (platform type "1") or SLP broadcast on every local IPv4 interface.
void SearchPrintersIPv4(NetPrinterList& list, std::u16string_view model, std::u16string_view platformType);
// SLP multicast to ff02::116 on the default IPv6 interface.
void SearchPrintersIPv6(NetPrinterList& list, std::u16string_view model);

// The whole search for the chosen model: the IPv4 search of the model's
// platform type, duplicates out, silent link-local devices out (`ping`),
// the IPv6 search when SLP found nothing, and unique queue names.
void SearchNetworkPrinters(std::u16string_view chosenModel, NetPrinterList& records, const PingFunction& ping);
