// Finding the printer the Wi-Fi tool just put on the network: one search of
// the kind the tool's result asks for, then the device at the address the
// tool reported becomes an entry of the network-install list.
#pragma once

#include <string_view>
#include <vector>

#include "setup_discovery/net_printer_record.h"
#include "setup_engine/install_context.h"
#include "setup_wizard/wifi_tool.h"

// A non-zero address kind searches over IPv4 (SNMP or SLP as the model's
// platform type decides), zero by SLP over IPv6; `records` receives what the
// search found. The first record at exactly the reported address is appended
// to `installList` as "<model> 0000" (a free counter), addressed by the
// device's own name or, without one (SNMP), its IP address, on the next free
// "PNET" port for platform type "1" and no port otherwise. 1 when appended.
// Setting `stop` (an event) ends the search at once, with nothing appended.
int FindConfiguredPrinter(const WifiToolResult& result, std::u16string_view chosenModel, NetPrinterList& records,
                          std::vector<NetInstallEntry>& installList, HANDLE stop = nullptr);

// The string id of the box that tells the user why the tool failed; 0 for
// code 0, the tool's success.
UINT WifiToolFailureText(LONG code);
