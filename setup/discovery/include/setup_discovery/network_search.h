// The two broadcast searches. Each clears the list, then appends the
// devices of the chosen model in the order they were accepted.
#pragma once

#include <string_view>

#include "platform/clock.h"
#include "setup_discovery/found_printers.h"
#include "setup_discovery/net_printer_record.h"

// The receive time-out of each per-device SNMP query: paid once per
// responder after its last answer; a later answer is passed over.
constexpr DWORD kPerDeviceTimeoutMs = 50;

// The longest the whole search listens: every receive phase ends by then,
// however many devices answer. The search page measures its progress
// against it (with the page's own wait before the search).
constexpr DWORD kSearchCeilingMs = 120000;

// What ends a search early: the ceiling of the whole search, and an event
// that whoever waits for the search can set (a page being closed): every
// wait of the search then ends at once.
struct SearchLimits {
    DWORD endTick = GetTickCount() + kSearchCeilingMs;
    HANDLE stop = nullptr; // a manual-reset event; null: only the ceiling
};

// SNMP (platform type "1") or SLP broadcast on every local IPv4 interface.
// A device is listed once.
void SearchPrintersIPv4(NetPrinterList& list, std::u16string_view model, std::u16string_view platformType,
                        const SearchLimits& limits = {});
// SLP multicast to ff02::116 on the default IPv6 interface.
void SearchPrintersIPv6(NetPrinterList& list, std::u16string_view model, const SearchLimits& limits = {});

// The whole search for the chosen model: the IPv4 search of the model's
// platform type, duplicates out, silent link-local devices out (`ping`),
// the IPv6 search when SLP found nothing, and unique queue names; its
// receive phases end within kSearchCeilingMs of its start.
void SearchNetworkPrinters(std::u16string_view chosenModel, NetPrinterList& records, const PingFunction& ping);
