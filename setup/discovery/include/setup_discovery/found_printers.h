// What the search does with its finds before the wizard shows them:
// duplicates out, silent link-local devices out, unique queue names in.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "setup_discovery/net_printer_record.h"

// Keeps the first of records with equal addresses (exact comparison).
void RemoveDuplicateAddresses(NetPrinterList& records);

// The text before the second "." ("169.254" of a link-local address).
std::u16string_view AddressPrefix(std::u16string_view address);

// Which of the addresses answered a ping, in their order; all of them are
// pinged at once.
using PingFunction = std::function<std::vector<bool>(const std::vector<std::u16string>& addresses)>;

// A machine on a link-local address keeps only the devices that answer a
// ping; another machine pings only link-local devices, and none when its
// first adapter has IPv4 switched off. The devices are pinged together, in
// one call. "ping sucess" or "ping error" goes to the debugger output for
// each ping of the link-local machine.
void KeepAnsweringPrinters(NetPrinterList& records, std::u16string_view machineAddress, bool ipv6Only,
                           const PingFunction& ping);

// Replaces each record's search key by a unique queue name built on the
// key's driver model name, counting from 0 in list order.
void AssignQueueNames(NetPrinterList& records);
