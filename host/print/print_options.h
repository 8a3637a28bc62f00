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
    // A public device-mode field given on the command line, with the words
    // the user typed for it (a refusal quotes them).
    struct Setting {
        DWORD bit;
        long value;
        std::string typed;
    };
    std::vector<Setting> fields;
    std::optional<DWORD> mediaType;
};

enum class ParseResult {
    Taken,
    ValueRefused, // the message quotes the value as typed and what the option takes
    Malformed,    // the message says what is wrong with the line; the usage helps
};
// The command line read into `options`, with a message when it cannot be
// followed. Copies are any whole number here: the queue says how many it
// prints (FitsQueue).
ParseResult ParsePrintOptions(const std::vector<std::string>& args, PrintOptions& options, std::string& message);
// The given fields written into a device mode (and named in its dmFields);
// held to the queue's limits first.
void ApplyPrintOptions(const PrintOptions& options, DEVMODEW& devmode);

extern const char* const kPrintUsage;

} // namespace zeruv_print
