/*
 * Searches the network for printers of the chosen model, over IPv4 when the Wi-Fi tool's result
 * reports an address kind and over IPv6 otherwise, then adds one install entry for the printer
 * whose address equals the tool's reported address. Returns 1 when an entry was added and 0 on no
 * match or a stop. Also maps the tool's failure codes to text identifiers.
 */
#include "setup_wizard/configured_printer.h"

#include "platform/codepages.h"
#include "platform/debug_log.h"
#include "platform/handles.h"
#include "setup_discovery/net_port_names.h"
#include "setup_discovery/network_search.h"
#include "setup_discovery/search_settings.h"
#include "setup_engine/printer_ports.h"

int FindConfiguredPrinter(const WifiToolResult& result, std::u16string_view chosenModel, NetPrinterList& records,
                          std::vector<NetInstallEntry>& installList, HANDLE stop) {
    OutputDebugStringW(u"***GetHostnameByIP***");
    records.clear();
    const std::u16string platformType = ReadPlatformType(chosenModel);
    const std::u16string wanted = platform::AnsiToWide(result.PrinterAddress());
    SearchLimits limits;
    limits.stop = stop;
    if (result.addressKind != 0)
        SearchPrintersIPv4(records, chosenModel, platformType, limits);
    else
        SearchPrintersIPv6(records, chosenModel, limits);
    // A stop event signalled during the search ends the call before any matching.
    if (stop && WaitForSingleObject(stop, 0) == WAIT_OBJECT_0)
        return 0;
    // Only SNMP platforms get a new TCP port name; the others pass an empty one.
    const std::u16string port = IsSnmpPlatform(platformType) ? GetNextTcpPortName(kNetPortBase) : u"";
    for (const NetPrinterRecord& record : records) {
        // An empty reported address never matches, so nothing is added.
        if (wanted.empty() || wanted != record.address)
            continue;
        int counter = 0;
        const std::u16string queue = GetUniquePrinterName(record.queueName, counter);
        // A device found by SNMP has no name of its own: its address then.
        const std::u16string_view name = record.printerName;
        installList.push_back(MakeNetInstallEntry(queue, name.empty() ? record.address : name, port));
        return 1;
    }
    return 0;
}

UINT WifiToolFailureText(LONG code) {
    // 0 gives 0, meaning no failure text; unlisted codes, 2 among them, fall to the default.
    switch (code) {
    case 0:
        return 0;
    case 1:
        return 258;
    case 3:
        return 250;
    case 4:
        return 251;
    case 5:
        return 252;
    case 6:
        return 260;
    default:
        return 249;
    }
}
