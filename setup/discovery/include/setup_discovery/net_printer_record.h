// A device the network search found, as the wizard keeps it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

constexpr std::size_t kNetRecordChars = 256;

struct NetPrinterRecord {
    // The search key (the chosen model) while searching; the unique queue
    // name the device is installed under once the search is done.
    WCHAR queueName[kNetRecordChars];
    WCHAR address[kNetRecordChars];     // dotted IPv4 address
    WCHAR printerName[kNetRecordChars]; // the device's own name (SLP only)
};
using NetPrinterList = std::vector<NetPrinterRecord>;

// Every text cut to its field.
NetPrinterRecord MakeNetPrinterRecord(std::u16string_view queueName, std::u16string_view address,
                                      std::u16string_view printerName);

// The whole network search for `chosenModel`: replaces `records` with the
// devices found. Setting `stop` (a manual-reset event) ends it at once.
void SearchNetworkPrinters(std::u16string_view chosenModel, std::vector<NetPrinterRecord>& records,
                           HANDLE stop = nullptr);
