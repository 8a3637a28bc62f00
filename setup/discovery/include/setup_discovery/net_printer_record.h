// One network printer the search found, as the wizard lists it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

constexpr std::size_t kNetPrinterTextChars = 256;

struct NetPrinterRecord {
    // The search key (the chosen model name) while searching; the unique
    // queue name once the search has named its finds.
    WCHAR queueName[kNetPrinterTextChars];
    WCHAR address[kNetPrinterTextChars];     // dotted IPv4 address
    WCHAR printerName[kNetPrinterTextChars]; // the device's own name (SLP only)
};
using NetPrinterList = std::vector<NetPrinterRecord>;

// Every text cut to its field.
NetPrinterRecord MakeNetPrinterRecord(std::u16string_view queueName, std::u16string_view address,
                                      std::u16string_view printerName);
