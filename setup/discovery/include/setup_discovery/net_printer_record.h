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
    WCHAR address[kNetRecordChars];
    WCHAR printerName[kNetRecordChars];
};

// The whole network search for `chosenModel`: replaces `records` with the
// devices found.
void SearchNetworkPrinters(std::u16string_view chosenModel, std::vector<NetPrinterRecord>& records);
