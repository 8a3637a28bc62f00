// The print command's command line: what to print, where, and the device
// mode fields to set.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/records.h"

namespace zeruv_print {

struct PrintOptions {
    std::u16string queue; // empty: the machine's default printer
    std::u16string title = u"zeruv-print";
    bool testPage = false;
    std::vector<std::string> images;
    // Public device-mode fields given on the command line (by dmFields bit).
    std::vector<std::pair<DWORD, SHORT>> fields;
    std::optional<DWORD> mediaType;
};

// False with a message for a command line that cannot be followed.
bool ParsePrintOptions(const std::vector<std::string>& args, PrintOptions& options, std::string& message);
// The given fields written into a device mode (and named in its dmFields).
void ApplyPrintOptions(const PrintOptions& options, DEVMODEW& devmode);

extern const char* const kPrintUsage;

} // namespace zeruv_print
