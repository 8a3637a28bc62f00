// The two broadcast searches. Each clears the list, then appends the
// devices of the chosen model in the order they were accepted.
#pragma once

#include <string_view>

#include "setup_discovery/found_printers.h"
#include "setup_discovery/net_printer_record.h"
#include "setup_discovery/search_limits.h"

// SNMP (platform type "1") or SLP broadcast on every local IPv4 interface,
// all interfaces at once; every datagram of a phase is looked at, and a
// device is listed once. An SNMP responder is asked its name as soon as it
// answers the broadcast, and its description when the name doesn't tell;
// their answers count while the broadcast phase listens, which is until
// 5 s after the last new responder: a device waking from sleep or busy
// printing that answers each query within 2 s is listed, and slow
// responders, however many, cost no wait of their own.
void SearchPrintersIPv4(NetPrinterList& list, std::u16string_view model, std::u16string_view platformType,
                        const SearchLimits& limits = {});
// SLP multicast to ff02::116 on the default IPv6 interface; every datagram
// is looked at, and a device (by the address it announces) is listed once.
void SearchPrintersIPv6(NetPrinterList& list, std::u16string_view model, const SearchLimits& limits = {});

// The whole search for the chosen model: the IPv4 search of the model's
// platform type, duplicates out, silent link-local devices out (`ping`),
// the IPv6 search when SLP found nothing, and unique queue names; its
// waits end by the limits' ceiling, and at once when they stop it.
void SearchNetworkPrinters(std::u16string_view chosenModel, NetPrinterList& records, const PingFunction& ping,
                           const SearchLimits& limits);
